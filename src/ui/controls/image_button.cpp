/*
 * An image push button that draws one of four image strings, chosen by its enabled, pushed and hot
 * state, and then draws its text label over that image. The image strings are set by name through
 * SetAttribute, or through BridgeAttribute in event. A change repaints the button only when the
 * stored value actually differs. The hot flag comes from outside via SetHot, and Notify passes
 * messages on to the enclosing Window.
 */
#include "ui/controls/image_button.h"
#include "ui/framework/attribute_bridge.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/controls/image_painter.h"
#include "ui/framework/layout_loader.h"
#include "ui/framework/window.h"

namespace ui {

// The match ignores case, so "NormalImage" and "normalimage" select the same field.
bool SameName(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

CImageButtonUI::CImageButtonUI(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

bool CImageButtonUI::SetAttribute(const QString& name, const QString& value) {
    // An unknown name leaves target null, and the false result lets the caller handle the
    // attribute elsewhere.
    QString* target = SameName(name, "normalimage")     ? &normalImage_
                      : SameName(name, "hotimage")      ? &hotImage_
                      : SameName(name, "pushedimage")   ? &pushedImage_
                      : SameName(name, "disabledimage") ? &disabledImage_
                                                        : nullptr;
    if (target == nullptr)
        return false;
    // Setting the same value again still returns true but skips the repaint.
    if (*target != value) {
        *target = value;
        update();
    }
    return true;
}

void CImageButtonUI::SetNormalImage(const QString& image) {
    if (StoreNormalImage(image))
        update();
}

// Reports whether the value changed, so SetNormalImage repaints only then.
bool CImageButtonUI::StoreNormalImage(const QString& image) {
    if (image == normalImage_)
        return false;
    normalImage_ = image;
    return true;
}

const QString& CImageButtonUI::StatusImage() const {
    // The order is disabled, then pushed, then hot, then normal. A state whose image is empty
    // falls through, so a pressed button with no pushed image shows its hot or normal image.
    if (!isEnabled() && !disabledImage_.isEmpty())
        return disabledImage_;
    if (isDown() && !pushedImage_.isEmpty())
        return pushedImage_;
    if (hot_ && !hotImage_.isEmpty())
        return hotImage_;
    return normalImage_;
}

void CImageButtonUI::SetHot(bool hot) {
    if (hot != hot_) {
        hot_ = hot;
        update();
    }
}

void CImageButtonUI::Notify(const char* type, uintptr_t wParam, intptr_t lParam) {
    // Nothing is sent when the top-level widget is not a Window.
    if (auto* w = qobject_cast<Window*>(window()))
        w->SendNotify(this, QString::fromLatin1(type), wParam, lParam);
}

bool CImageButtonUI::event(QEvent* event) {
    // Attribute events the bridge handles are consumed before QPushButton sees them.
    if (BridgeAttribute(*this, event))
        return true;
    return QPushButton::event(event);
}

void CImageButtonUI::PaintStatus(QPainter& painter) {
    const QString& image = StatusImage();
    if (!image.isEmpty())
        DrawImageString(painter, rect(), image, WidgetDpi(this));
    if (!text().isEmpty()) {
        QStyleOptionButton option;
        initStyleOption(&option);
        // Only the label element is drawn, so no style bevel covers the image.
        style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, this);
    }
}

void CImageButtonUI::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintStatus(p);
}

}  // namespace ui
