/*
 * Implements the lighting page: it fills the mode, zone and custom-group combos, pushes
 * `LightInfo` and `AudioLightInfo` values onto sliders, checks, edits, palettes and the colour
 * button, and reads them back. Every control is found again by name on each call, and a missing
 * control usually just makes that step a no-op. `UpdateModeControls` applies
 * `pages::LightRulesFor(deviceKind_, mode)` and remembers the mode in `shownMode_`, so
 * `SetMultiDevice` can reapply the same rules later. The music colours are mirrored in `audio_`;
 * `ReadAudioColors` starts from that copy, so fields it does not read keep their last shown
 * values.
 */
#include "ui/pages/light_control_ui.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <algorithm>

#include "pages/colour_hsv.h"
#include "pages/light_rules.h"
#include "platform/debug_output.h"
#include "ui/controls/color_palette.h"
#include "ui/controls/colour_fill.h"
#include "ui/framework/control_factory.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/text_manager.h"

namespace ui {
namespace {

// Row height given to every combo item through `Qt::SizeHintRole` (width 0, height 30).
constexpr int kComboItemHeight = 30;
// `AddMusicItem` acts only when the custom-group combo holds exactly 30 items and inserts at index
// 29, making the new item second to last; `RemoveMusicItem` acts only at 31 items. Repeated calls
// therefore add or remove at most one item.
constexpr int kMusicItemCount = 30;
constexpr int kMusicItemIndex = 29;
constexpr const char* kMusicItemText = "light_mode_audiorecord_text";

// Indexed by channel: 0 is R, 1 is G, 2 is B; `Edit` rejects any other index before reading these
// arrays.
constexpr const char* kEditNames[3] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
constexpr const char* kAudioEditNames[3] = {"deng_audioedit_R", "deng_audioedit_G",
                                            "deng_audioedit_B"};

// Hides the row only when the popup view is a `QListView`; otherwise nothing happens. The item
// stays in the model either way, so combo indices keep matching the `names` vector.
void SetItemVisible(QComboBox* combo, int index, bool visible) {
    if (auto* view = qobject_cast<QListView*>(combo->view()))
        view->setRowHidden(index, !visible);
}

void SetItemHeight(QComboBox* combo, int index) {
    combo->setItemData(index, QSize(0, kComboItemHeight), Qt::SizeHintRole);
}

// Each property is set only for `On` or `Off`; `Tri::Keep` leaves it as it is. A null control is
// skipped, so rules for controls absent from a layout do no harm.
void ApplyRule(QWidget* control, const pages::ControlRule& rule) {
    if (control == nullptr)
        return;
    if (rule.enabled != pages::Tri::Keep)
        control->setEnabled(rule.enabled == pages::Tri::On);
    if (rule.visible != pages::Tri::Keep)
        control->setVisible(rule.visible == pages::Tri::On);
}

bool Checked(QWidget* w) {
    return ControlChecked(w);
}

}  // namespace

// Registers the same creator under `kClassName` and under the C++ class name, so a layout may name
// either one.
void CLightControlUI::Register() {
    auto create = [](QWidget* parent) -> QWidget* { return new CLightControlUI(parent); };
    ControlFactory::Instance().RegisterControl(QString::fromLatin1(kClassName), create);
    ControlFactory::Instance().RegisterControl(QStringLiteral("CLightControlUI"), create);
}

CLightControlUI::CLightControlUI(QWidget* parent) : QWidget(parent) {
    setProperty("controlClass", QString::fromLatin1(kClassName));
}

// The `const_cast` is needed because the lookup helper takes a non-const widget. Nothing is
// cached, so each getter and setter repeats the search.
QWidget* CLightControlUI::Control(const QString& name) const {
    return FindSubControlByName(const_cast<CLightControlUI*>(this), name);
}

QComboBox* CLightControlUI::Combo(const char* name) const {
    return qobject_cast<QComboBox*>(Control(QString::fromLatin1(name)));
}

CColorPaletteUI* CLightControlUI::Palette(const char* name) const {
    return qobject_cast<CColorPaletteUI*>(Control(QString::fromLatin1(name)));
}

// Any channel outside 0..2 gives null. That is how `ChannelOf`'s -1 becomes a -1 result from
// `ClampColourEdit`.
QWidget* CLightControlUI::Edit(int channel, bool audio) const {
    if (channel < 0 || channel > 2)
        return nullptr;
    return Control(QString::fromLatin1(audio ? kAudioEditNames[channel] : kEditNames[channel]));
}

// Binds the swatches before the base class handles the event.
void CLightControlUI::showEvent(QShowEvent* event) {
    BindSwatches();
    QWidget::showEvent(event);
}

// Runs its body once, guarded by `swatchesBound_`. It can run from the first `showEvent`,
// `InitModes` or `ShowLightInfo`, whichever comes first. Each swatch's current background colour
// is read and written back through `SetControlBkColor`; a swatch with no colour, or a missing one,
// is skipped.
void CLightControlUI::BindSwatches() {
    if (swatchesBound_)
        return;
    swatchesBound_ = true;
    // The layout's colours become painted fills.
    for (const char* prefix : {"color_option_", "audiocolor_option_"}) {
        for (int n = 0; n < kLightSwatchCount; ++n) {
            QWidget* swatch = Control(QString::fromLatin1(prefix) + QString::number(n));
            if (const std::optional<uint32_t> c = ControlBkColor(swatch))
                SetControlBkColor(swatch, *c);
        }
    }
}

// The signal blocker keeps `clear()` and the refill from emitting index changes. A `visible`
// vector shorter than `names` leaves the extra items shown: with 5 names and `visible` = {true,
// false}, only item 1 is hidden. A negative maximum becomes a 0..0 slider range.
void CLightControlUI::InitModes(const std::vector<std::string>& names,
                                const std::vector<bool>& visible, int maxBrightness, int maxSpeed) {
    BindSwatches();
    modeNames_ = names;
    if (QComboBox* combo = Combo("light_combo_modeSelect")) {
        const QSignalBlocker block(combo);
        combo->clear();
        for (size_t i = 0; i < names.size(); ++i) {
            const QString id = QString::fromStdString(names[i]);
            AddComboTextItem(combo, id, id);
            const int index = combo->count() - 1;
            SetItemHeight(combo, index);
            SetItemVisible(combo, index, i < visible.size() ? visible[i] : true);
        }
    }
    if (auto* slider = qobject_cast<QAbstractSlider*>(Control(QStringLiteral("deng_light_slider"))))
        slider->setRange(0, std::max(0, maxBrightness));
    if (auto* slider = qobject_cast<QAbstractSlider*>(Control(QStringLiteral("deng_speed_slider"))))
        slider->setRange(0, std::max(0, maxSpeed));
}

// An empty list leaves the existing items in place. Unlike `InitModes`, the names are not stored.
void CLightControlUI::InitZoneModes(const std::vector<std::string>& names) {
    QComboBox* combo = Combo("light_combo_ZZCCmodeSelect");
    if (combo == nullptr || names.empty())
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    for (const std::string& name : names) {
        const QString id = QString::fromStdString(name);
        AddComboTextItem(combo, id, id);
        SetItemHeight(combo, combo->count() - 1);
    }
}

// The current selection survives the refill, clamped to the new count: index 7 with 5 new names
// becomes 4, and -1 from an empty combo becomes 0. The `names.empty()` return guarantees `count()
// - 1 >= 0`, which `std::clamp` needs.
void CLightControlUI::InitCustomGroups(const std::vector<std::string>& names) {
    QComboBox* combo = Combo("light_combo_custommodeSelect");
    if (combo == nullptr || names.empty())
        return;
    groupNames_ = names;
    const QSignalBlocker block(combo);
    const int selected = combo->currentIndex();
    combo->clear();
    for (const std::string& name : names) {
        const QString id = QString::fromStdString(name);
        AddComboTextItem(combo, id, id);
        SetItemHeight(combo, combo->count() - 1);
    }
    combo->setCurrentIndex(std::clamp(selected, 0, combo->count() - 1));
}

// `SelectMode` already applies the mode's rules. The final `UpdateModeControls` applies them again
// after all values are written, so the rules are the last thing applied. Direction comes from
// `Fx`, and multi-colour is on for any nonzero `MultiColor`.
void CLightControlUI::ShowLightInfo(const profile::LightInfo& light) {
    BindSwatches();
    SelectMode(light.SelectItem);
    SetBrightness(light.Light);
    SetSpeed(light.Speed);
    SetEditR(light.Red);
    SetEditG(light.Green);
    SetEditB(light.Blue);
    SetColor(pages::Opaque(light.Red, light.Green, light.Blue));
    SetMultiColor(light.MultiColor != 0);
    SelectZoneMode(light.ZZCCLedMode);
    SetDirection(light.Fx);
    UpdateModeControls(light.SelectItem);
}

void CLightControlUI::SelectMode(int mode) {
    SetControlCurrentIndex(Combo("light_combo_modeSelect"), mode);
    UpdateModeControls(mode);
}

// `shownMode_` is stored first so `SetMultiDevice` can reapply this mode. For `SameModeButton`,
// visibility goes through `ShowSameModeButton`, which also requires `multiDevice_`. A null FX text
// leaves that check's text unchanged, and a negative `colourPage` leaves the colour tab where it
// is.
void CLightControlUI::UpdateModeControls(int mode) {
    shownMode_ = mode;
    const pages::LightModeRules rules = pages::LightRulesFor(deviceKind_, mode);
    const auto& names = pages::LightControlNames();
    for (size_t i = 0; i < pages::kLightControlCount; ++i) {
        const auto which = static_cast<pages::LightControl>(i);
        const pages::ControlRule& rule = rules[which];
        if (which == pages::LightControl::SameModeButton) {
            // The button shows only with several devices connected.
            if (rule.enabled != pages::Tri::Keep)
                SetControlEnabled(Control(QString::fromLatin1(names[i])),
                                  rule.enabled == pages::Tri::On);
            if (rule.visible != pages::Tri::Keep)
                ShowSameModeButton(rule.visible == pages::Tri::On);
            continue;
        }
        ApplyRule(Control(QString::fromLatin1(names[i])), rule);
    }
    if (rules.fxLeftText != nullptr)
        SetTextId(Control(QStringLiteral("deng_FXL_check")), QString::fromLatin1(rules.fxLeftText));
    if (rules.fxRightText != nullptr)
        SetTextId(Control(QStringLiteral("deng_FXR_check")),
                  QString::fromLatin1(rules.fxRightText));
    if (rules.colourPage >= 0)
        SetControlCurrentIndex(Control(QStringLiteral("light_color_tablayout")), rules.colourPage);
}

int CLightControlUI::GetMode() const {
    return ControlCurrentIndex(Combo("light_combo_modeSelect"));
}
int CLightControlUI::GetZoneMode() const {
    return ControlCurrentIndex(Combo("light_combo_ZZCCmodeSelect"));
}
int CLightControlUI::GetCustomGroup() const {
    return ControlCurrentIndex(Combo("light_combo_custommodeSelect"));
}
// Reads 0 when the slider is missing or is not a `QAbstractSlider`.
int CLightControlUI::GetBrightness() const {
    auto* s = qobject_cast<QAbstractSlider*>(Control(QStringLiteral("deng_light_slider")));
    return s != nullptr ? s->value() : 0;
}
int CLightControlUI::GetSpeed() const {
    auto* s = qobject_cast<QAbstractSlider*>(Control(QStringLiteral("deng_speed_slider")));
    return s != nullptr ? s->value() : 0;
}
bool CLightControlUI::GetMultiColor() const {
    return Checked(Control(QStringLiteral("deng_7color_check")));
}
QString CLightControlUI::GetEditR() const {
    return ControlText(Edit(0, false));
}
QString CLightControlUI::GetEditG() const {
    return ControlText(Edit(1, false));
}
QString CLightControlUI::GetEditB() const {
    return ControlText(Edit(2, false));
}

// Falls back to opaque black (alpha FF) when the palette is missing.
uint32_t CLightControlUI::GetPaletteColor() const {
    const CColorPaletteUI* palette = Palette("deng_Color_Pallet");
    return palette != nullptr ? palette->GetSelectColor() : 0xFF000000u;
}

uint32_t CLightControlUI::GetSwatchColor(int n) const {
    return ControlBkColor(Control(QStringLiteral("color_option_%1").arg(n))).value_or(0);
}

// Only the low 24 bits are compared, so the alpha byte is ignored: a swatch holding 0x80112233
// matches any colour whose low bits are 0x112233. The scan stops at the first swatch without a
// colour and returns 0 there, even if later swatches exist.
int CLightControlUI::FindSwatch(uint8_t r, uint8_t g, uint8_t b) const {
    for (int n = 0; n < kLightSwatchCount; ++n) {
        const std::optional<uint32_t> c =
            ControlBkColor(Control(QStringLiteral("color_option_%1").arg(n)));
        if (!c)
            return 0;
        if ((*c & 0xFFFFFFu) == (pages::Opaque(r, g, b) & 0xFFFFFFu))
            return n;
    }
    return 0;
}

void CLightControlUI::SetBrightness(int value) {
    SetControlValue(Control(QStringLiteral("deng_light_slider")), value);
}
void CLightControlUI::SetSpeed(int value) {
    SetControlValue(Control(QStringLiteral("deng_speed_slider")), value);
}
// Exactly one of the two checks ends up checked: left for any nonzero `fx`, right for 0.
void CLightControlUI::SetDirection(int fx) {
    SetControlChecked(Control(QStringLiteral("deng_FXL_check")), fx != 0);
    SetControlChecked(Control(QStringLiteral("deng_FXR_check")), fx == 0);
}
void CLightControlUI::SetMultiColor(bool on) {
    SetControlChecked(Control(QStringLiteral("deng_7color_check")), on);
}
// Passes `argb` unchanged to both the palette and the colour button.
void CLightControlUI::SetColor(uint32_t argb) {
    if (CColorPaletteUI* palette = Palette("deng_Color_Pallet"))
        palette->SetSelectColor(argb);
    SetControlBkColor(Control(QStringLiteral("deng_colordp_btn")), argb);
}
// The OR sets the top byte to FF, so the button shows the colour fully opaque whatever alpha
// `argb` carried.
void CLightControlUI::ShowPickedColour(uint32_t argb) {
    SetEditR(pages::RedOf(argb));
    SetEditG(pages::GreenOf(argb));
    SetEditB(pages::BlueOf(argb));
    SetControlBkColor(Control(QStringLiteral("deng_colordp_btn")), argb | 0xFF000000u);
}
void CLightControlUI::SetEditR(int value) {
    SetControlText(Edit(0, false), QString::number(value));
}
void CLightControlUI::SetEditG(int value) {
    SetControlText(Edit(1, false), QString::number(value));
}
void CLightControlUI::SetEditB(int value) {
    SetControlText(Edit(2, false), QString::number(value));
}
void CLightControlUI::SelectZoneMode(int mode) {
    SetControlCurrentIndex(Combo("light_combo_ZZCCmodeSelect"), mode);
}
void CLightControlUI::SelectCustomGroup(int group) {
    SetControlCurrentIndex(Combo("light_combo_custommodeSelect"), group);
}

// The trimmed text is clamped by `ClampColourComponent` and written back. Text such as " 300 "
// therefore ends up showing the clamped number, and the caller receives that same number.
int CLightControlUI::ClampColourEdit(int channel) {
    QWidget* edit = Edit(channel, false);
    if (edit == nullptr)
        return -1;
    const int value = pages::ClampColourComponent(ControlText(edit).trimmed().toStdString());
    SetControlText(edit, QString::number(value));
    return value;
}

int CLightControlUI::ClampAudioEdit(int channel) {
    QWidget* edit = Edit(channel, true);
    if (edit == nullptr)
        return -1;
    const int value = pages::ClampColourComponent(ControlText(edit).trimmed().toStdString());
    SetControlText(edit, QString::number(value));
    return value;
}

// All eight controls must exist. If any is missing, the message is logged and nothing changes,
// including `audio_`. A nonzero `ColorTypeFlags` shows the foreground colour, checks fg and sets
// the seven-colour check; zero shows the background colour and leaves the seven-colour check
// untouched.
void CLightControlUI::ShowAudioColors(const profile::AudioLightInfo& a) {
    QComboBox* mode = Combo("light_combo_audiomodeSelect");
    QWidget* button = Control(QStringLiteral("deng_audiocolordp_btn"));
    QWidget* seven = Control(QStringLiteral("deng_7audiocolor_check"));
    QWidget* bk = Control(QStringLiteral("audio_BkColor_check"));
    QWidget* fg = Control(QStringLiteral("audio_FgColor_check"));
    if (mode == nullptr || button == nullptr || seven == nullptr || bk == nullptr ||
        fg == nullptr || Edit(0, true) == nullptr || Edit(1, true) == nullptr ||
        Edit(2, true) == nullptr) {
        platform::DebugOutput(" SetAudioLightInfo control is NULL");
        return;
    }
    audio_ = a;
    SetControlCurrentIndex(mode, a.AudioMode);
    uint32_t shown = 0;
    if (a.ColorTypeFlags != 0) {
        shown = pages::Opaque(a.FgColorR, a.FgColorG, a.FgColorB);
        SetControlChecked(bk, false);
        SetControlChecked(fg, true);
        SetControlChecked(seven, a.SevenColorFlags != 0);
    } else {
        shown = pages::Opaque(a.BkColorR, a.BkColorG, a.BkColorB);
        SetControlChecked(fg, false);
        SetControlChecked(bk, true);
    }
    SetAudioColor(shown);
    // `AudioMode` 3 disables both colour layouts; every other mode enables them.
    const bool editable = a.AudioMode != 3;
    SetControlEnabled(Control(QStringLiteral("light_audiocolor_layout")), editable);
    SetControlEnabled(Control(QStringLiteral("audiocolorpallet_layout")), editable);
}

// The edits receive the bare channel values; the palette and the button receive the colour with
// its top byte forced to FF.
void CLightControlUI::SetAudioColor(uint32_t argb) {
    SetControlText(Edit(0, true), QString::number(pages::RedOf(argb)));
    SetControlText(Edit(1, true), QString::number(pages::GreenOf(argb)));
    SetControlText(Edit(2, true), QString::number(pages::BlueOf(argb)));
    if (CColorPaletteUI* palette = Palette("deng_audioColor_Pallet"))
        palette->SetSelectColor(argb | 0xFF000000u);
    SetControlBkColor(Control(QStringLiteral("deng_audiocolordp_btn")), argb | 0xFF000000u);
}

uint32_t CLightControlUI::GetAudioPaletteColor() const {
    const CColorPaletteUI* palette = Palette("deng_audioColor_Pallet");
    return palette != nullptr ? palette->GetSelectColor() : 0xFF000000u;
}

// `button` is required only when `takeButtonColor` is true. Starting from `audio_` keeps every
// field not read here at its last shown value.
bool CLightControlUI::ReadAudioColors(bool takeButtonColor, profile::AudioLightInfo& out) {
    QComboBox* mode = Combo("light_combo_audiomodeSelect");
    QWidget* seven = Control(QStringLiteral("deng_7audiocolor_check"));
    QWidget* bkCheck = Control(QStringLiteral("audio_BkColor_check"));
    QWidget* fgCheck = Control(QStringLiteral("audio_FgColor_check"));
    QWidget* button = Control(QStringLiteral("deng_audiocolordp_btn"));
    if (mode == nullptr || seven == nullptr || bkCheck == nullptr || fgCheck == nullptr) {
        platform::DebugOutput("GetAudioLightInfo control is NULL");
        return false;
    }
    if (takeButtonColor && button == nullptr) {
        platform::DebugOutput("GetLightAudioColor control is NULL");
        return false;
    }
    profile::AudioLightInfo a = audio_;
    // No selection (-1) becomes mode 0; indices above 255 become 255 before the narrowing cast.
    a.AudioMode = static_cast<uint8_t>(std::clamp(mode->currentIndex(), 0, 255));
    a.SevenColorFlags = Checked(seven) ? 1 : 0;
    const bool bg = Checked(bkCheck);
    const bool fg = Checked(fgCheck);
    // Chooses background (0) or foreground (1). Only bg checked gives 0; only fg checked, or
    // neither, gives 1. When both are checked, the previous type flips: a previous 1 gives 0 and a
    // previous 0 gives 1, so the newly checked box wins.
    a.ColorTypeFlags = bg && (audio_.ColorTypeFlags != 0 || !fg) ? 0 : 1;
    if (takeButtonColor) {
        // The button colour goes into whichever colour set the new flag chose; a button without a
        // colour yields 0 in every channel.
        const uint32_t c = ControlBkColor(button).value_or(0xFF000000u);
        if (a.ColorTypeFlags == 1) {
            a.FgColorR = pages::RedOf(c), a.FgColorG = pages::GreenOf(c),
            a.FgColorB = pages::BlueOf(c);
        } else {
            a.BkColorR = pages::RedOf(c), a.BkColorG = pages::GreenOf(c),
            a.BkColorB = pages::BlueOf(c);
        }
    }
    out = a;
    return true;
}

uint32_t CLightControlUI::GetAudioSwatchColor(int n) const {
    return ControlBkColor(Control(QStringLiteral("audiocolor_option_%1").arg(n))).value_or(0);
}

QString CLightControlUI::GetAudioEdit(int channel) const {
    return ControlText(Edit(channel, true));
}

// Reapplies the rules for the last shown mode, or for the combo's current index if no mode has
// been shown yet (`shownMode_` is still -1).
void CLightControlUI::SetMultiDevice(bool several) {
    multiDevice_ = several;
    UpdateModeControls(shownMode_ >= 0 ? shownMode_ : GetMode());
}

// Both conditions must hold: a rule asking to show the button does nothing while `multiDevice_` is
// false.
void CLightControlUI::ShowSameModeButton(bool show) {
    SetControlVisible(Control(QStringLiteral("deng_same_mode")), show && multiDevice_);
}

void CLightControlUI::AddMusicItem() {
    QComboBox* combo = Combo("light_combo_custommodeSelect");
    if (combo == nullptr || combo->count() != kMusicItemCount)
        return;
    const QSignalBlocker block(combo);
    InsertComboTextItem(combo, kMusicItemIndex, QString::fromLatin1(kMusicItemText),
                        QString::fromLatin1(kMusicItemText));
    SetItemHeight(combo, kMusicItemIndex);
}

void CLightControlUI::RemoveMusicItem() {
    QComboBox* combo = Combo("light_combo_custommodeSelect");
    if (combo == nullptr || combo->count() != kMusicItemCount + 1)
        return;
    const QSignalBlocker block(combo);
    combo->removeItem(kMusicItemIndex);
}

// Returns `page` itself if it is the lighting page, otherwise the first `CLightControlUI` found
// among its descendants (Qt searches recursively by default).
CLightControlUI* LightPageOf(QWidget* page) {
    if (page == nullptr)
        return nullptr;
    if (auto* self = qobject_cast<CLightControlUI*>(page))
        return self;
    return page->findChild<CLightControlUI*>();
}

}  // namespace ui
