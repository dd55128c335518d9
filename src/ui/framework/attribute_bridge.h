// Skin attributes reach a control two ways: as a dynamic property the
// layout loader sets, or as a LayoutAttributeEvent for a name that is also
// one of Qt's own non-string properties. Both go to the control's
// SetAttribute. Properties starting with '_' are the program's own
// bookkeeping, never attributes.
#pragma once

#include <QDynamicPropertyChangeEvent>
#include <QEvent>

#include "ui/framework/layout_loader.h"

namespace ui {

// Hands an attribute event to `control.SetAttribute`. True when the event
// was a layout attribute event, which the caller then reports as handled;
// a dynamic property change still goes on to Qt.
template <typename Control>
bool BridgeAttribute(Control& control, QEvent* event) {
    if (event->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        if (!name.startsWith('_'))
            control.SetAttribute(QString::fromLatin1(name), control.property(name).toString());
        return false;
    }
    if (event->type() == LayoutAttributeEvent::EventType()) {
        const auto* attribute = static_cast<LayoutAttributeEvent*>(event);
        control.SetAttribute(attribute->Name(), attribute->Value());
        return true;
    }
    return false;
}

}  // namespace ui
