/*
 * Paints a progress value as a ring: a background disc, a foreground pie sweep for the value and a
 * white centre cut out of both. It is a QProgressBar with its own text hidden and a default range
 * of 0 to 100. SetAttribute takes colours and min, max and value from layout attributes, either
 * directly or through the attribute bridge in event. paintEvent reads the sweep from the pages
 * geometry helper.
 */
#include "ui/controls/circle_progress.h"
#include "ui/framework/attribute_bridge.h"

#include <QPainter>

#include "pages/control_geometry.h"
#include "pages/control_name.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_painter.h"

namespace ui {

CCircleProgressUI::CCircleProgressUI(QWidget* parent) : QProgressBar(parent) {
    setProperty("controlClass", QString::fromLatin1(kClassName));
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
}

// Accepts "#" or a case-insensitive "0x" prefix followed by exactly 6 (RRGGBB) or 8 (AARRGGBB) hex
// digits. Anything else yields an invalid QColor. For example, "#80FF0000" gives red 255 with
// alpha 128.
QColor CCircleProgressUI::ParseColour(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#')))
        t.remove(0, 1);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t.remove(0, 2);
    else
        return {};
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok || (t.size() != 6 && t.size() != 8))
        return {};
    const int alpha = t.size() == 8 ? static_cast<int>(v >> 24) : 255;
    return QColor(static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF),
                  static_cast<int>(v & 0xFF), alpha);
}

bool CCircleProgressUI::SetAttribute(const QString& name, const QString& value) {
    if (SameName(name, "bkcolor") || SameName(name, "forecolor")) {
        const QColor c = ParseColour(value);
        // An unparsable colour still counts as handled, but it leaves the current colour in place.
        if (c.isValid()) {
            (SameName(name, "bkcolor") ? back_ : fore_) = c;
            update();
        }
        return true;
    }
    const int number = pages::LeadingNumber(value.toStdString());
    if (SameName(name, "min")) {
        // QProgressBar would move the maximum along; the range keeps what
        // the layout gives, an empty one then draws no sweep.
        setMinimum(std::min(number, maximum()));
        return true;
    }
    if (SameName(name, "max")) {
        setMaximum(std::max(number, minimum()));
        return true;
    }
    if (SameName(name, "value")) {
        // The value is clamped to the range as it stands now. With the default range, "value" 150
        // stores 100 even if a later "max" of 200 widens the range.
        setValue(std::clamp(number, minimum(), maximum()));
        update();
        return true;
    }
    return false;
}

int CCircleProgressUI::SweepDegrees() const {
    return pages::CircleSweepDegrees(value(), minimum(), maximum());
}

bool CCircleProgressUI::event(QEvent* event) {
    if (BridgeAttribute(*this, event))
        return true;
    return QProgressBar::event(event);
}

void CCircleProgressUI::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF box(rect());
    p.setBrush(back_);
    p.drawEllipse(box);
    const int sweep = SweepDegrees();
    if (sweep > 0) {
        p.setBrush(fore_);
        // Qt's angles run counter-clockwise: clockwise degrees are negative.
        p.drawPie(box, -pages::kCircleStartDegrees * 16, -sweep * 16);
    }
    // The centre is inset by 10 design pixels scaled to the widget's DPI, and this inset sets the
    // ring's thickness.
    const qreal inset = pages::ScaleToDpi(10, WidgetDpi(this));
    const QRectF hole = box.adjusted(inset, inset, -inset, -inset);
    // A widget too small for the inset gets no hole and shows a solid disc.
    if (hole.isValid()) {
        p.setBrush(Qt::white);
        p.drawEllipse(hole);
    }
}

}  // namespace ui
