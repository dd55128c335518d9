/*
 * Implements the page views that device objects use, on top of a page's widgets. DevicePageAdapter
 * finds the page's first select panel and caches it. SelectPanelButtons then rebuilds the button
 * list that Button, SetButtonColour, IsButtonVisible and SetButtonText index into, so it must run
 * before them. KeyboardPageAdapter adds the keyboard's settings controls, a lazily filled cache of
 * key buttons key_0..key_169, the battery widget given by SetPowerWidget, and the lighting, key
 * and profile controls it reaches through the page. When a lookup finds nothing, the operations
 * below either skip the work or return null, false, 0, -1 or an empty string.
 */
#include "ui/pages/device_page_adapter.h"

#include "ui/pages/device_profile_ui.h"

#include <QAbstractButton>
#include <QAbstractSlider>

#include "device/device_registry.h"
#include "device/light_change.h"
#include "hid/supported_devices.h"
#include "pages/key_captions.h"
#include "ui/controls/device_key_button.h"
#include "ui/controls/select_panel.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/text_manager.h"
#include "ui/pages/key_page_hooks.h"
#include "ui/pages/key_set_control_ui.h"
#include "ui/pages/light_control_ui.h"
#include "ui/pages/mp_device_power_ui.h"

namespace ui {

// The "controlClass" property is compared first, case-insensitively. Only SelectPanel and
// DeviceKeyButton are also recognised by their C++ type, so a real widget of those classes counts
// even without the property. Any other class name needs the property.
bool IsControlClass(const QWidget* w, const char* className) {
    if (w == nullptr)
        return false;
    const QString name = QString::fromLatin1(className);
    const QVariant cls = w->property("controlClass");
    if (cls.isValid() && cls.toString().compare(name, Qt::CaseInsensitive) == 0)
        return true;
    if (name.compare(QLatin1String("SelectPanel"), Qt::CaseInsensitive) == 0)
        return qobject_cast<const CSelectPanelUI*>(w) != nullptr;
    if (name.compare(QLatin1String("DeviceKeyButton"), Qt::CaseInsensitive) == 0)
        return qobject_cast<const CDeviceKeyButtonUI*>(w) != nullptr;
    return false;
}

DevicePageAdapter::DevicePageAdapter(QWidget* page) : page_(page) {}
DevicePageAdapter::~DevicePageAdapter() = default;

QWidget* DevicePageAdapter::Find(const QString& name) const {
    return FindSubControlByName(page_, name);
}

// findChildren searches every descendant, and the first match in its order is cached. The QPointer
// empties if that panel is destroyed, so a later call searches again. A page with no panel is
// searched again on every call.
QWidget* DevicePageAdapter::SelectPanel() const {
    if (!selectPanel_ && page_) {
        for (QWidget* w : page_->findChildren<QWidget*>()) {
            if (IsControlClass(w, "SelectPanel")) {
                selectPanel_ = w;
                break;
            }
        }
    }
    return selectPanel_;
}

// Both lists are cleared first, so a page without a panel gives false and leaves them empty.
// Button indices used elsewhere are positions in buttons_ in findChildren order, and names[i] is
// the object name of button i.
bool DevicePageAdapter::SelectPanelButtons(std::vector<std::string>& names) {
    names.clear();
    buttons_.clear();
    QWidget* panel = SelectPanel();
    if (panel == nullptr)
        return false;
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        if (!IsControlClass(w, "DeviceKeyButton"))
            continue;
        buttons_.emplace_back(w);
        names.push_back(w->objectName().toStdString());
    }
    return true;
}

// A negative or too large index gives null. So does a button destroyed since the last
// SelectPanelButtons, through its QPointer.
QWidget* DevicePageAdapter::Button(int button) const {
    return button >= 0 && static_cast<size_t>(button) < buttons_.size()
               ? buttons_[static_cast<size_t>(button)].data()
               : nullptr;
}

// A real key button takes the tint directly. Any other widget only stores the colour and alpha as
// properties, for whatever paints it.
void DevicePageAdapter::SetButtonColour(int button, uint32_t colourWord, uint8_t alpha) {
    QWidget* w = Button(button);
    if (auto* key = qobject_cast<CDeviceKeyButtonUI*>(w)) {
        key->SetLightTint(colourWord, alpha, true);
    } else if (w != nullptr) {
        w->setProperty("lightColour", colourWord);
        w->setProperty("lightAlpha", alpha);
    }
}

bool DevicePageAdapter::IsButtonVisible(int button) const {
    // Effective visibility: nothing is painted while the window is hidden.
    // A hidden page (or window) answers at once, without a lookup per LED.
    if (!page_ || !page_->isVisible())
        return false;
    QWidget* w = Button(button);
    if (auto* key = qobject_cast<CDeviceKeyButtonUI*>(w))
        return key->IsShown();
    return w != nullptr && w->isVisible();
}

void DevicePageAdapter::SetButtonText(int button, const std::string& text) {
    ui::SetControlText(Button(button), QString::fromStdString(text));
}

void DevicePageAdapter::SetIndicatorColour(uint32_t colourWord, uint8_t alpha) {
    if (page_) {
        page_->setProperty("indicatorColour", colourWord);
        page_->setProperty("indicatorAlpha", alpha);
    }
}

// Nothing changes unless both tab layouts exist. A negative index leaves that layout's tab as it
// is, so (2, -1) switches only device_function_switch.
bool DevicePageAdapter::SelectFunctionTabs(int tabA, int tabB) {
    QWidget* a = Find(QStringLiteral("device_function_switch"));
    QWidget* b = Find(QStringLiteral("device_key_function_switch"));
    if (a == nullptr || b == nullptr)
        return false;
    if (tabA >= 0)
        SetControlCurrentIndex(a, tabA);
    if (tabB >= 0)
        SetControlCurrentIndex(b, tabB);
    return true;
}

void DevicePageAdapter::RepaintPreview() {
    if (QWidget* panel = SelectPanel())
        panel->update();
}

// A polling rate above 3 falls back to option 0, so rate 5 checks polling_rate_option_0.
void KeyboardPageAdapter::ShowSystemSettings(const profile::KeyboardSystemStages& stages) {
    SetControlChecked(Find(QStringLiteral("winlockflag_option")), stages.WinFlag != 0);
    SetControlChecked(Find(QStringLiteral("wflag_option")), stages.WFlag != 0);
    SetControlChecked(Find(QStringLiteral("6flag_option")), stages.Key6Flag != 0);
    SetControlValue(Find(QStringLiteral("repeat_rate_slider")), stages.Repeat);
    ShowRepeatDelay(stages.RepeatDelay);
    // The try-out field is emptied on each call. Its tooltip is read again from the text manager,
    // so it follows the current language.
    QWidget* tryField = Find(QStringLiteral("repeat_input_richedit"));
    ui::SetControlText(tryField, QString());
    if (tryField != nullptr)
        tryField->setToolTip(TextManager::Instance().Text(QStringLiteral("Repeat_input_text")));
    const int rate = stages.PollingRate <= 3 ? stages.PollingRate : 0;
    SetControlChecked(Find(QStringLiteral("polling_rate_option_%1").arg(rate)), true);
}

// The label shows (i + 1) * 250 ms: i = 2 gives 750ms. An out-of-range i, such as 7, is treated as
// 0 and gives 250ms.
void KeyboardPageAdapter::ShowRepeatDelay(int i) {
    if (i < 0 || i > 3)
        i = 0;
    SetControlChecked(Find(QStringLiteral("repeat_delay_check_%1").arg(i)), true);
    ui::SetControlText(Find(QStringLiteral("repeat_delay_time_label1")),
                       TextManager::Instance().Text(QStringLiteral("Repeat_Delay_Time")) +
                           QString::number((i + 1) * 250) + QStringLiteral("ms"));
}

bool KeyboardPageAdapter::WinLockSelected() const {
    return ControlChecked(Find(QStringLiteral("winlockflag_option")));
}

bool KeyboardPageAdapter::WFlagSelected() const {
    return ControlChecked(Find(QStringLiteral("wflag_option")));
}

bool KeyboardPageAdapter::Key6Selected() const {
    return ControlChecked(Find(QStringLiteral("6flag_option")));
}

int KeyboardPageAdapter::RepeatRate() const {
    auto* slider = qobject_cast<QAbstractSlider*>(Find(QStringLiteral("repeat_rate_slider")));
    return slider != nullptr ? slider->value() : 0;
}

std::string KeyboardPageAdapter::Translate(const std::string& textId) const {
    return TextManager::Instance().Text(QString::fromStdString(textId)).toStdString();
}

// The vector is sized to 170 on first use. A slot is looked up again whenever its QPointer is
// null, so a key that was not built yet, or was destroyed, is retried on the next call.
QWidget* KeyboardPageAdapter::KeyButton(int j) const {
    if (j < 0 || j >= 170)
        return nullptr;
    if (keys_.empty())
        keys_.resize(170);
    QPointer<QWidget>& key = keys_[static_cast<size_t>(j)];
    if (!key)
        key = Find(QStringLiteral("key_%1").arg(j));
    return key;
}

// The label goes both into the "keyLabel" property and into the button text. The text is set only
// when it differs, so an unchanged label is not set again.
void KeyboardPageAdapter::SetKeyLabel(int j, const std::string& text, const std::string& tip,
                                      bool marked) {
    QWidget* key = KeyButton(j);
    if (key == nullptr)
        return;
    key->setToolTip(QString::fromStdString(tip));
    // The key shows its own function's name; the tip tells what it does now.
    const QString label = QString::fromStdString(text);
    key->setProperty("keyLabel", label);
    if (auto* button = qobject_cast<QAbstractButton*>(key);
        button != nullptr && button->text() != label)
        button->setText(label);
    // A marked key shows its key-set image; an unmarked one hides it.
    if (auto* button = qobject_cast<CDeviceKeyButtonUI*>(key))
        button->SetKeysetImageHidden(!marked);
}

void KeyboardPageAdapter::SetKeyEnabled(int j, bool enabled) {
    SetControlEnabled(KeyButton(j), enabled);
}

void KeyboardPageAdapter::ShowKeyAssignment(const profile::KeyListEntry& entry) {
    if (CKeySetControlUI* keyPage = FindKeyPage(Page()))
        keyPage->SetKeyEntry(entry);
}

void KeyboardPageAdapter::SetPowerWidget(CMpDevicePowerUI* widget) {
    power_ = widget;
}

// Without a widget from SetPowerWidget, or once that widget is destroyed, the status is dropped.
void KeyboardPageAdapter::ShowBatteryStatus(const std::array<uint8_t, 6>& status) {
    if (power_)
        power_->SetBatteryStatus(status.data(), status.size());
}

void KeyboardPageAdapter::ShowBatteryWireless(bool shown) {
    if (power_)
        power_->ShowWirelessLogo(shown);
}

// Mode and zone lists are given to the page again only when the preset mode names differ from the
// ones the page holds; custom groups are handled the same way. Repeated calls with the same lists
// leave the page's lists as they are, and so does an empty list or a missing SetPresetLists.
void KeyboardPageAdapter::ShowLight(const profile::LightInfo& light,
                                    const profile::AudioLightInfo& audio) {
    CLightControlUI* page = LightPageOf(Page());
    if (page == nullptr)
        return;
    page->SetDeviceKind(device::ProductOf(device::ProductKind::Keyboard).deviceType);
    // The keyboard's sliders run 0..4.
    if (lists_ != nullptr && !lists_->modeNames.empty() && lists_->modeNames != page->ModeNames()) {
        page->InitModes(lists_->modeNames, lists_->modeVisible, 4, 4);
        page->InitZoneModes(lists_->zoneModeNames);
    }
    if (lists_ != nullptr && !lists_->customGroupNames.empty() &&
        lists_->customGroupNames != page->CustomGroupNames())
        page->InitCustomGroups(lists_->customGroupNames);
    page->ShowLightInfo(light);
    page->ShowAudioColors(audio);
}
int KeyboardPageAdapter::SelectedCustomGroup() const {
    const CLightControlUI* page = LightPageOf(Page());
    return page != nullptr ? page->GetCustomGroup() : -1;
}

void KeyboardPageAdapter::ShowCustomGroup(int group) {
    if (CLightControlUI* page = LightPageOf(Page()))
        page->SelectCustomGroup(group);
}

// Gives an empty string when the profile bar is missing or its list fails to load. Otherwise it
// gives the UUID the bar reports as current after the reload.
std::string KeyboardPageAdapter::ReloadProfileList() {
    auto* bar = qobject_cast<CDeviceProfileUI*>(
        FindSubControlByName(Page(), QStringLiteral("DeviceProfileItem")));
    if (bar == nullptr || !bar->LoadProfileList())
        return {};
    return bar->GetCurrentProfileUUID();
}
// A macro's code1 indexes the key page's macro names. A missing key page or an out-of-range index
// gives an empty name. Other assignments join their translated caption ids with '+', so two ids
// give "A+B" from their translations A and B.
std::string KeyboardPageAdapter::AssignmentName(const profile::KeyAssignment& a) const {
    if (a.IsMacro()) {
        // A macro is called by its name, as the key page lists it.
        const CKeySetControlUI* keyPage = FindKeyPage(Page());
        const std::vector<std::string> names =
            keyPage != nullptr ? keyPage->MacroNames() : std::vector<std::string>{};
        return a.code1 < names.size() ? names[a.code1] : std::string();
    }
    std::string name;
    for (const std::string& id : pages::CaptionIdsOf(a)) {
        if (!name.empty())
            name += '+';
        name += Translate(id);
    }
    return name;
}

}  // namespace ui
