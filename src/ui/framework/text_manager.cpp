/*
 * Holds the id-to-text table loaded from language files and pushes those texts onto widgets that
 * carry a text id, a tooltip id, or combo items tagged with an id. Loading parses a whole file
 * into a temporary table and merges it only when the parse succeeds, so a broken file leaves the
 * earlier texts in place. A later file overrides earlier entries that share an id. Applying reads
 * the ids back from widget properties and item data, which lets ReloadText re-translate every open
 * window after a language change.
 */
#include "ui/framework/text_manager.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QXmlStreamReader>

#include "platform/debug_output.h"
#include "ui/framework/application.h"
#include "ui/framework/skin.h"

namespace ui {
namespace {

constexpr const char* kTextIdProperty = "textId";
constexpr const char* kToolTipIdProperty = "toolTipId";
// Item-data role under which each combo item keeps its id, set apart from Qt::UserRole, where
// addItem stores the caller's data.
constexpr int kComboTextIdRole = Qt::UserRole + 100;
// A text longer than 65536 characters is dropped whole, not truncated.
constexpr qsizetype kMaxTextLength = 64 * 1024;

void ApplyOne(const TextManager& texts, QWidget* w) {
    const QVariant id = w->property(kTextIdProperty);
    if (id.isValid() && !id.toString().isEmpty()) {
        const QString text = texts.Text(id.toString());
        // The text goes to whatever the class displays. A widget with no matching setter that is
        // not a window gets it as the dynamic "text" property.
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            group->setTitle(text);
        else if (w->isWindow())
            w->setWindowTitle(text);
        else
            w->setProperty("text", text);
    }
    const QVariant tip = w->property(kToolTipIdProperty);
    if (tip.isValid() && !tip.toString().isEmpty())
        w->setToolTip(texts.Text(tip.toString()));
    // Only items with an id are retranslated; items added without one keep their text.
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i) {
            const QString itemId = combo->itemData(i, kComboTextIdRole).toString();
            if (!itemId.isEmpty())
                combo->setItemText(i, texts.Text(itemId));
        }
    }
}

}  // namespace

TextManager& TextManager::Instance() {
    static TextManager manager;
    return manager;
}

bool TextManager::LoadLanguage(const QString& fileName) {
    QByteArray bytes;
    if (!Skin::Instance().ReadFile(fileName, bytes)) {
        platform::DebugOutputF("language file %s not readable", qPrintable(fileName));
        return false;
    }
    QHash<QString, QString> loaded;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        // Text elements are picked up at any depth; every other token is stepped past.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Text"))
            continue;
        const QString id = xml.attributes().value(QLatin1String("id")).toString();
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        // Empty ids and over-long texts are skipped silently. A duplicate id within one file keeps
        // its last value, because insert replaces.
        if (id.isEmpty() || text.size() > kMaxTextLength)
            continue;
        loaded.insert(id, text);
    }
    if (xml.hasError()) {
        platform::DebugOutputF("language file %s malformed: %s", qPrintable(fileName),
                               qPrintable(xml.errorString()));
        return false;
    }
    // Merged entry by entry rather than assigned, so ids missing from this file keep their earlier
    // text.
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        texts_.insert(it.key(), it.value());
    return true;
}

QString TextManager::Text(const QString& id) const {
    // An unknown id shows as itself: before any language is loaded, Text("btn_ok") gives "btn_ok".
    return texts_.value(id, id);
}

void TextManager::ReloadText() const {
    for (QWidget* top : QApplication::topLevelWidgets())
        ApplyTexts(top);
}

void TextManager::ApplyTexts(QWidget* root) const {
    if (root == nullptr)
        return;
    ApplyOne(*this, root);
    // findChildren is recursive, so the root plus this list covers the whole subtree once.
    for (QWidget* child : root->findChildren<QWidget*>())
        ApplyOne(*this, child);
}

void SetTextId(QWidget* control, const QString& id) {
    if (control == nullptr)
        return;
    control->setProperty(kTextIdProperty, id);
    // Applied at once, so the control shows its text without waiting for the next ReloadText.
    ApplyOne(TextManager::Instance(), control);
}

void AddComboTextItem(QComboBox* combo, const QString& id, const QVariant& data) {
    if (combo == nullptr)
        return;
    // The first item becomes the current one: the program's change.
    const ProgramChange program;
    combo->addItem(TextManager::Instance().Text(id), data);
    // addItem appends, so the new item sits at count() - 1.
    combo->setItemData(combo->count() - 1, id, kComboTextIdRole);
}

void InsertComboTextItem(QComboBox* combo, int index, const QString& id, const QVariant& data) {
    if (combo == nullptr)
        return;
    // Clamping to [0, count] keeps the item data below on the item just inserted: index 9 on a
    // 3-item combo becomes 3, and -2 becomes 0.
    index = std::clamp(index, 0, combo->count());
    const ProgramChange program;
    combo->insertItem(index, TextManager::Instance().Text(id), data);
    combo->setItemData(index, id, kComboTextIdRole);
}

}  // namespace ui
