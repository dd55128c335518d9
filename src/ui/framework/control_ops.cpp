/*
 * Reads and writes the common state of Qt controls through a chain of qobject_cast checks, so a
 * caller can treat any QWidget alike. The first matching class wins. An unknown class falls back
 * to the dynamic "text" property for text and is ignored for checks, values and indexes. Setters
 * that change a control's state open a ProgramChange first, so the signals Qt emits during the
 * change are not taken as the user's. Name lookup walks the widget tree recursively in child
 * order.
 */
#include "ui/framework/control_ops.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include "ui/framework/application.h"

namespace ui {
namespace {

// Pre-order search: a child's own name is checked before its descendants, and an earlier child's
// whole subtree is searched before a later sibling. Non-widget children are skipped.
QWidget* FindIn(QWidget* parent, const QString& name) {
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr)
            continue;
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
        if (QWidget* found = FindIn(w, name))
            return found;
    }
    return nullptr;
}

}  // namespace

QWidget* FindSubControlByName(QWidget* parent, const QString& name) {
    if (parent == nullptr || name.isEmpty())
        return nullptr;
    return FindIn(parent, name);
}

QEvent::Type TextChangedEvent() {
    // Registered on the first call; the static then gives every later call the same id, so sender
    // and receiver compare against one value.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void SetControlText(QWidget* control, const QString& text) {
    if (control == nullptr)
        return;
    // Opened before the cast chain, so signals such as textChanged or editTextChanged emitted
    // inside the setters run under the mark.
    const ProgramChange program;
    if (auto* b = qobject_cast<QAbstractButton*>(control)) {
        b->setText(text);
        // Sent synchronously, so the receiver has handled it before SetControlText returns.
        QEvent changed(TextChangedEvent());
        QCoreApplication::sendEvent(b, &changed);
    } else if (auto* l = qobject_cast<QLabel*>(control))
        l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(control))
        e->setText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(control))
        t->setPlainText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(control))
        p->setPlainText(text);
    else if (auto* c = qobject_cast<QComboBox*>(control); c != nullptr && c->isEditable())
        c->setEditText(text);
    else
        control->setProperty("text", text);
}

QString ControlText(QWidget* control) {
    if (control == nullptr)
        return QString();
    if (auto* b = qobject_cast<QAbstractButton*>(control))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(control))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(control))
        return e->text();
    if (auto* t = qobject_cast<QTextEdit*>(control))
        return t->toPlainText();
    if (auto* p = qobject_cast<QPlainTextEdit*>(control))
        return p->toPlainText();
    // For an editable combo this is the edit text, so it reads back what SetControlText wrote;
    // otherwise it is the current item's text.
    if (auto* c = qobject_cast<QComboBox*>(control))
        return c->currentText();
    return control->property("text").toString();
}

void SetControlVisible(QWidget* control, bool visible) {
    if (control != nullptr)
        control->setVisible(visible);
}

void SetControlEnabled(QWidget* control, bool enabled) {
    if (control != nullptr)
        control->setEnabled(enabled);
}

// A null or non-button control only opens and closes the mark, with no other effect.
void SetControlChecked(QWidget* control, bool checked) {
    const ProgramChange program;
    if (auto* b = qobject_cast<QAbstractButton*>(control))
        b->setChecked(checked);
}

bool ControlChecked(QWidget* control) {
    auto* b = qobject_cast<QAbstractButton*>(control);
    return b != nullptr && b->isChecked();
}

void SetControlValue(QWidget* control, int value) {
    const ProgramChange program;
    if (auto* s = qobject_cast<QAbstractSlider*>(control))
        s->setValue(value);
    else if (auto* p = qobject_cast<QProgressBar*>(control))
        p->setValue(value);
    else if (auto* sb = qobject_cast<QSpinBox*>(control))
        sb->setValue(value);
}

void SetControlCurrentIndex(QWidget* control, int index) {
    const ProgramChange program;
    // For an item view the index is a row in column 0 under the view's root. A view without a
    // model is left untouched.
    if (auto* c = qobject_cast<QComboBox*>(control))
        c->setCurrentIndex(index);
    else if (auto* s = qobject_cast<QStackedWidget*>(control))
        s->setCurrentIndex(index);
    else if (auto* t = qobject_cast<QTabWidget*>(control))
        t->setCurrentIndex(index);
    else if (auto* v = qobject_cast<QAbstractItemView*>(control); v != nullptr && v->model())
        v->setCurrentIndex(v->model()->index(index, 0, v->rootIndex()));
}

int ControlCurrentIndex(QWidget* control) {
    if (auto* c = qobject_cast<QComboBox*>(control))
        return c->currentIndex();
    if (auto* s = qobject_cast<QStackedWidget*>(control))
        return s->currentIndex();
    if (auto* t = qobject_cast<QTabWidget*>(control))
        return t->currentIndex();
    // An invalid current index gives row -1, the same "nothing current" value the other controls
    // return.
    if (auto* v = qobject_cast<QAbstractItemView*>(control))
        return v->currentIndex().row();
    // Also reached for a null control, because qobject_cast of null yields null.
    return -1;
}

}  // namespace ui
