/*
 * Implements one element of a combo/edit list: a container that replaces its children with a
 * layout built from kLayout and looks up its "text1", "text2" and "delay_edit" sub-controls. Init
 * runs on the Polish event. Mouse, key and context-menu input become window notifications through
 * Notify, and each carries the element's own pointer. Selection is kept per element, and a plain
 * press clears the selection of sibling elements of the same type. paintEvent shades selected or
 * hovered elements.
 */
#include "ui/controls/combo_edit_element.h"
#include "ui/framework/attribute_bridge.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/framework/control_ops.h"
#include "ui/framework/layout_loader.h"
#include "ui/framework/notification.h"
#include "ui/framework/text_manager.h"
#include "ui/framework/window.h"

namespace ui {

CComboEditContainerElementUI::CComboEditContainerElementUI(QWidget* parent) : QWidget(parent) {
    setProperty("controlClass", QString::fromLatin1(kClassName));
    setFocusPolicy(Qt::ClickFocus);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
}

bool CComboEditContainerElementUI::Init() {
    // On later calls the result says whether any sub-control was found. The first successful build
    // returns true even when none was.
    if (built_)
        return text1_ || text2_ || delayEdit_;
    built_ = true;
    // The element's own children give way to the built layout.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    const QString layout = QString::fromLatin1(kLayout);
    QWidget* built = nullptr;
    if (auto* w = qobject_cast<Window*>(window()))
        built = w->BuildLayout(layout, this);
    // The local loader is used only when no Window is above the element. A Window whose
    // BuildLayout fails leads straight to failure.
    if (built == nullptr && qobject_cast<Window*>(window()) == nullptr) {
        LayoutLoader loader;
        built = loader.Build(layout, this);
        if (built != nullptr) {
            this->layout()->addWidget(built);
            TextManager::Instance().ApplyTexts(built);
        }
    }
    if (built == nullptr)
        return false;
    text1_ = FindSubControlByName(built, QStringLiteral("text1"));
    text2_ = FindSubControlByName(built, QStringLiteral("text2"));
    delayEdit_ = FindSubControlByName(built, QStringLiteral("delay_edit"));
    return true;
}

bool CComboEditContainerElementUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("normalimage") || name == QLatin1String("hotimage") ||
        name == QLatin1String("selectedimage")) {
        return true;
    }
    if (name.compare(QLatin1String("mouse"), Qt::CaseInsensitive) == 0) {
        // Any value except "false" in any case enables the mouse, while the menu needs "true".
        mouseEnabled_ = value.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
        return true;
    }
    if (name.compare(QLatin1String("menu"), Qt::CaseInsensitive) == 0) {
        menuEnabled_ = value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return true;
    }
    return false;
}

int CComboEditContainerElementUI::Index() const {
    QWidget* owner = parentWidget();
    if (owner == nullptr)
        return -1;
    int i = 0;
    // The position counts only direct children of the same element type, in the order findChildren
    // returns them.
    for (auto* e : owner->findChildren<CComboEditContainerElementUI*>(Qt::FindDirectChildrenOnly)) {
        if (e == this)
            return i;
        ++i;
    }
    return -1;
}

void CComboEditContainerElementUI::Select(bool selected) {
    if (selected != selected_) {
        selected_ = selected;
        update();
    }
}

void CComboEditContainerElementUI::Notify(const char* type, uintptr_t wParam, intptr_t lParam) {
    if (auto* w = qobject_cast<Window*>(window()))
        w->SendNotify(this, QString::fromLatin1(type), wParam, lParam);
}

void CComboEditContainerElementUI::Activate() {
    if (!isEnabled())
        return;
    Notify(notify::kItemActivate);
}

bool CComboEditContainerElementUI::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Polish:
            Init();
            break;
        default:
            if (BridgeAttribute(*this, event))
                return true;
            break;
    }
    return QWidget::event(event);
}

void CComboEditContainerElementUI::keyPressEvent(QKeyEvent* event) {
    if (isEnabled() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Activate();
        Notify(notify::kReturn);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CComboEditContainerElementUI::mousePressEvent(QMouseEvent* event) {
    if (!mouseEnabled_ || !isEnabled()) {
        event->ignore();  // the owning list has it
        return;
    }
    const bool toggle = event->modifiers().testFlag(Qt::ControlModifier);
    if (toggle) {
        Select(!selected_);
    } else {
        // One selected element among its siblings.
        if (QWidget* owner = parentWidget()) {
            for (auto* e :
                 owner->findChildren<CComboEditContainerElementUI*>(Qt::FindDirectChildrenOnly)) {
                if (e != this)
                    e->Select(false);
            }
        }
        Select(true);
    }
    const int index = Index();
    // A missing index is reported as 0; lParam carries the resulting selection state, 1 or 0.
    Notify(notify::kItemSelect, static_cast<uintptr_t>(std::max(index, 0)), selected_ ? 1 : 0);
    event->accept();
}

void CComboEditContainerElementUI::mouseReleaseEvent(QMouseEvent* event) {
    if (!mouseEnabled_ || !isEnabled()) {
        event->ignore();
        return;
    }
    Notify(notify::kItemClick);
    event->accept();
}

void CComboEditContainerElementUI::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!mouseEnabled_ || !isEnabled()) {
        event->ignore();
        return;
    }
    Activate();
    event->accept();
}

void CComboEditContainerElementUI::enterEvent(QEnterEvent* event) {
    if (mouseEnabled_ && isEnabled() && !hot_) {
        hot_ = true;
        update();
    }
    QWidget::enterEvent(event);
}

void CComboEditContainerElementUI::leaveEvent(QEvent* event) {
    if (hot_) {
        hot_ = false;
        update();
    }
    QWidget::leaveEvent(event);
}

void CComboEditContainerElementUI::contextMenuEvent(QContextMenuEvent* event) {
    if (!menuEnabled_ || !isEnabled()) {
        event->ignore();
        return;
    }
    const QPoint p = event->pos();
    // The position is packed as y shifted up 16 bits with x in the low 16 bits, so (10, 20) gives
    // 20·65536 + 10 = 1310730. A negative x keeps only its low 16 bits.
    Notify(notify::kMenu, 0, (static_cast<intptr_t>(p.y()) << 16) | (p.x() & 0xFFFF));
    event->accept();
}

void CComboEditContainerElementUI::paintEvent(QPaintEvent*) {
    if (!selected_ && !hot_)
        return;
    QPainter p(this);
    p.fillRect(rect(), selected_ ? QColor(0, 120, 215, 70) : QColor(255, 255, 255, 30));
}

}  // namespace ui
