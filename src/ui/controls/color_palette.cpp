/*
 * Implements the colour picker: a saturation/value square beside a vertical hue strip. Mouse
 * presses and drags go to PickAt, which maps the point back to HSV and updates colour_ and hsv_.
 * PickAt sends a colour-changed notification only when the packed colour differs. The square is a
 * cached QImage rebuilt only when its size or hue changes; resizeEvent discards it so the next
 * paint rebuilds it. paintEvent draws the cached square, the hue gradient and markers, using the
 * inverse of the mapping in PickAt.
 */
#include "ui/controls/color_palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/framework/control_factory.h"
#include "ui/framework/layout_loader.h"
#include "ui/framework/window.h"

namespace ui {
namespace {

QColor ToQColor(uint32_t argb) {
    // Alpha is dropped, so every colour drawn here is opaque.
    return QColor(pages::RedOf(argb), pages::GreenOf(argb), pages::BlueOf(argb));
}

}  // namespace

void CColorPaletteUI::Register() {
    auto create = [](QWidget* parent) -> QWidget* { return new CColorPaletteUI(parent); };
    // Registered under both the short class name and the full C++ name, so layouts can use either
    // one.
    ControlFactory::Instance().RegisterControl(QString::fromLatin1(kClassName), create);
    ControlFactory::Instance().RegisterControl(QStringLiteral("CColorPaletteUI"), create);
}

CColorPaletteUI::CColorPaletteUI(QWidget* parent) : QWidget(parent) {
    setProperty("controlClass", QString::fromLatin1(kClassName));
    // Pointer notifications of the window's filter would report the drag as
    // clicks on the whole control; the palette raises its own.
    setProperty(kCustomControlProperty, true);
    setMinimumSize(60, 40);
    setCursor(Qt::CrossCursor);
}

QRect CColorPaletteUI::StripRect() const {
    // The strip takes a twelfth of the width, but at least 8 px, against the right edge. A 240 px
    // wide palette gets a 20 px strip starting at x = 220.
    const int stripWidth = std::max(8, width() / 12);
    return QRect(width() - stripWidth, 0, stripWidth, height());
}

QRect CColorPaletteUI::AreaRect() const {
    // Continuing that example: the gap is 240/40 = 6 px, so the square is 214 px wide. Its width
    // never drops below 1.
    const int gap = std::max(4, width() / 40);
    return QRect(0, 0, std::max(1, StripRect().left() - gap), height());
}

void CColorPaletteUI::SetSelectColor(uint32_t argb) {
    colour_ = argb;
    // colour_ keeps the exact value passed in, while hsv_ is derived from it together with the
    // current hue.
    hsv_ = pages::HsvOfArgb(argb, hsv_.hue);
    update();
}

void CColorPaletteUI::RebuildArea() {
    const QRect r = AreaRect();
    if (r.isEmpty())
        return;
    // This is the cache check: same size and same hue means the existing image is reused.
    if (area_.size() == r.size() && areaHue_ == hsv_.hue)
        return;
    area_ = QImage(r.size(), QImage::Format_RGB32);
    const int w = r.width(), h = r.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(area_.scanLine(y));
        // Value falls from 255 on the top row to 0 on the bottom row, and saturation rises from 0
        // at the left to 255 at the right. A single row or column uses 255.
        const int value = h > 1 ? 255 - y * 255 / (h - 1) : 255;
        for (int x = 0; x < w; ++x) {
            const int saturation = w > 1 ? x * 255 / (w - 1) : 255;
            line[x] = pages::ArgbOfHsv({hsv_.hue, saturation, value});
        }
    }
    areaHue_ = hsv_.hue;
}

void CColorPaletteUI::paintEvent(QPaintEvent*) {
    RebuildArea();
    QPainter p(this);
    const QRect area = AreaRect();
    p.drawImage(area.topLeft(), area_);
    const QRect strip = StripRect();
    QLinearGradient hues(strip.topLeft(), strip.bottomLeft());
    // There are seven stops at hues 0, 60, …, 360, running from top to bottom.
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(i / 6.0, ToQColor(pages::ArgbOfHsv({i * 60, 255, 255})));
    p.fillRect(strip, hues);

    // Markers: a ring at the colour in the area, a bar at the hue.
    const int mx = area.left() + hsv_.saturation * (area.width() - 1) / 255;
    const int my = area.top() + (255 - hsv_.value) * (area.height() - 1) / 255;
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // The ring is black over bright colours and white over dark ones, so it stays visible.
    p.setPen(QPen(hsv_.value > 128 ? Qt::black : Qt::white, 2));
    p.drawEllipse(QPoint(mx, my), 5, 5);
    const int hy = strip.top() + hsv_.hue * (strip.height() - 1) / 359;
    p.setPen(QPen(Qt::white, 2));
    p.drawRect(strip.left(), hy - 2, strip.width() - 1, 4);
}

void CColorPaletteUI::PickAt(QPoint pos) {
    pages::Hsv next = hsv_;
    if (drag_ == Drag::Strip) {
        const QRect strip = StripRect();
        const int y = std::clamp(pos.y() - strip.top(), 0, std::max(0, strip.height() - 1));
        // The hue is scaled so the bottom row is 359. On a 360 px strip, y = 180 gives hue 180.
        next.hue = strip.height() > 1 ? y * 359 / (strip.height() - 1) : 0;
    } else if (drag_ == Drag::Area) {
        const QRect area = AreaRect();
        const int x = std::clamp(pos.x() - area.left(), 0, std::max(0, area.width() - 1));
        const int y = std::clamp(pos.y() - area.top(), 0, std::max(0, area.height() - 1));
        next.saturation = area.width() > 1 ? x * 255 / (area.width() - 1) : 255;
        next.value = area.height() > 1 ? 255 - y * 255 / (area.height() - 1) : 255;
    } else {
        return;
    }
    const uint32_t colour = pages::ArgbOfHsv(next);
    // The comparison uses the previous colour, so a pick that lands on the same packed colour
    // moves the markers but raises no notification.
    const bool changed = colour != colour_;
    hsv_ = next;
    colour_ = colour;
    update();
    if (!changed)
        return;
    if (auto* w = qobject_cast<Window*>(window()))
        w->SendNotify(this, QString::fromLatin1(notify::kColorChanged), colour_);
}

void CColorPaletteUI::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    const QPoint pos = event->position().toPoint();
    // Any press outside the strip, including in the gap, drags the square; PickAt clamps the point
    // into the square.
    drag_ = StripRect().contains(pos) ? Drag::Strip : Drag::Area;
    PickAt(pos);
}

void CColorPaletteUI::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) != 0)
        PickAt(event->position().toPoint());
}

void CColorPaletteUI::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || drag_ == Drag::None)
        return;
    drag_ = Drag::None;
    // The pick is complete: whoever paces the changes of a drag sends the
    // last one now.
    if (auto* w = qobject_cast<Window*>(window()))
        w->SendNotify(this, QString::fromLatin1(notify::kClick), colour_);
}

void CColorPaletteUI::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // An empty image never matches the new size, so the next paint rebuilds the square.
    area_ = QImage();
}

}  // namespace ui
