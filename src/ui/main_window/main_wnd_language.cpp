// The main window's languages and the about window.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <algorithm>
#include <limits>

#include "device/device_registry.h"
#include "device/usb_device.h"
#include "i18n/language_list.h"
#include "platform/debug_output.h"
#include "platform/settings_store.h"
#include "ui/dialogs/about_wnd.h"
#include "ui/framework/text_manager.h"
#include "ui/main_window/main_wnd.h"

namespace ui {
namespace {

// Settings key for the language choice: ApplyLanguage stores the chosen entry's id under it, and
// ReadStoredLanguage reads it back.
constexpr const char* kLanguageKey = "LANGUAGE";

// The language faces are Windows family names that fontconfig does not
// know (the TC one is a full name); map each to a face installed here.
void InstallFaceSubstitutes() {
    // The substitutions are installed once per process; later font rebuilds skip straight to the
    // return.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const QStringList cjkSc = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                               QStringLiteral("WenQuanYi Micro Hei")};
    const QStringList cjkTc = {QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans TC"),
                               QStringLiteral("Noto Sans CJK SC")};
    const QStringList sans = {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"),
                              QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC")};
    // The rows hold references to the three local lists, so the table is only usable inside this
    // function.
    const struct {
        std::string face;
        const QStringList& substitutes;
    } table[] = {
        {i18n::FaceForIndex(0), cjkSc},
        {i18n::FaceForIndex(2), cjkTc},
        {i18n::FaceForIndex(1), sans},
    };
    // Only a face that the font database does not list, compared case-insensitively, gets
    // substitutes; an installed face is used as it is.
    const QStringList known = QFontDatabase::families();
    for (const auto& row : table) {
        const QString face = QString::fromStdString(row.face);
        if (!known.contains(face, Qt::CaseInsensitive))
            QFont::insertSubstitutions(face, row.substitutes);
    }
}

// Only top-level widgets that are a Window are kept; other top-level widgets are skipped.
std::vector<Window*> TopLevelWindows() {
    std::vector<Window*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(w))
            windows.push_back(window);
    }
    return windows;
}

// The windows are collected first, then the shared table and every window's own fonts are emptied,
// and only then is the shared table refilled, so no font of the previous face survives. Each
// window then applies the new table.
void RebuildFonts(const std::string& faceName) {
    InstallFaceSubstitutes();
    const QString face = QString::fromStdString(faceName);
    const std::vector<Window*> windows = TopLevelWindows();
    FontTable::Shared().RemoveAll();
    for (Window* w : windows)
        w->Fonts().RemoveAll();
    for (const i18n::FontSetEntry& e : i18n::FontSet()) {
        // Every entry keeps its size, bold and underline and takes the one new face.
        const FontSpec style{face, e.size, e.bold, e.underline, false};
        // The entry with the default id becomes the default font instead of an id'd font.
        if (e.id == i18n::kDefaultFontId)
            FontTable::Shared().SetDefaultFont(style);
        else
            FontTable::Shared().AddFont(e.id, style);
    }
    for (Window* w : windows)
        w->ApplyFonts();
}

}  // namespace

// The stored value may be absent; StoredLanguageIndex turns it into an index against a freshly
// loaded list.
int CMainWnd::ReadStoredLanguage() const {
    const std::optional<int> stored = platform::SettingsStore().GetInt(kLanguageKey);
    return i18n::StoredLanguageIndex(i18n::LoadLanguageList(i18n::LanguageListPath()), stored);
}

void CMainWnd::ApplyLanguage(int index) {
    // Choosing the current language again returns here: nothing is reloaded, stored or sent.
    // OnLanguageChanged still rebuilds the device lists.
    if (index == languageIndex_)
        return;
    // Everything is checked before anything changes: a broken list or file
    // never leaves the index, the fonts or the stored choice half-switched.
    const i18n::LanguageList list = i18n::LoadLanguageList(i18n::LanguageListPath());
    // A null entry covers both an index the list has no usable entry for and an unusable list; the
    // log tells which by `list.loaded`.
    const i18n::LanguageEntry* entry = list.At(index);
    if (entry == nullptr) {
        platform::DebugOutputF("language %d not applied: %s", index,
                               list.loaded ? "no usable entry" : "Language.config unusable");
        return;
    }
    TextManager& texts = TextManager::Instance();
    if (!texts.LoadLanguage(QString::fromStdString(entry->file))) {
        platform::DebugOutputF("language %d not applied: %s unusable", index, entry->file.c_str());
        return;
    }
    // NeedsFontRebuild is checked before `languageIndex_` changes, so it is given the old index
    // and the new one.
    if (i18n::NeedsFontRebuild(languageIndex_, index))
        RebuildFonts(i18n::FaceForIndex(index));
    languageIndex_ = index;
    texts.SetLanguage(QString::fromStdString(entry->name));
    texts.ReloadText();
    // The entry's id is stored, not its index in the list. A failed write is only logged; the
    // switch itself stays.
    if (platform::SettingsStore().SetInt(kLanguageKey, entry->id))
        platform::DebugOutput("写成功！");
    else
        platform::DebugOutput("language choice not stored");
    update();
    // The settings, about and music windows redraw in the new language.
    std::vector<Window*> open;
    // A destroyed child leaves a null QPointer, which the cast turns into null, so it is skipped.
    // The about window is added only if it is not already among the registered children, so it
    // gets the message once.
    for (QPointer<QWidget>& child : childWindows_) {
        if (auto* window = qobject_cast<Window*>(child.data()))
            open.push_back(window);
    }
    auto* about = qobject_cast<Window*>(aboutWnd_.data());
    if (about != nullptr && std::find(open.begin(), open.end(), about) == open.end())
        open.push_back(about);
    for (Window* window : open)
        window->Send(kMsgLanguageChanged, 0, 0);
}

void CMainWnd::OnLanguageChanged(uintptr_t index) {
    // Values above INT_MAX are logged instead of being cut down to an int.
    if (index > static_cast<uintptr_t>(std::numeric_limits<int>::max())) {
        platform::DebugOutputF("language %zu not applied: no usable entry",
                               static_cast<size_t>(index));
    } else {
        ApplyLanguage(static_cast<int>(index));
    }
    // The key-setting lists are rebuilt even when the language stayed:
    // keyboards first, then mice.
    for (const bool keyboards : {true, false}) {
        for (DeviceRow& row : rows_) {
            if (!row.device)
                continue;
            const int type = row.device->GetDeviceType();
            if (keyboards ? device::IsKeyboardType(type) : device::IsMouseType(type))
                row.device->UpdateLanguage();
        }
    }
}

void CMainWnd::OpenAboutWindow() {
    // Only one about window at a time; a second request while it is open returns.
    if (aboutWnd_)
        return;
    auto* about = new CAboutWnd();
    // If Create fails, the window is deleted before anything refers to it.
    if (!about->Create(this, QStringLiteral("  "), kAboutWidth, kAboutHeight)) {
        platform::DebugOutput("about window layout missing");
        delete about;
        return;
    }
    about->SetDPI(DPI());
    about->ShowVersion(SoftwareDisplayVersion());
    aboutWnd_ = about;
    RegisterChildWindow(about);
    about->CenterWindow();
    // The guard turns null if the window is destroyed during ShowModal, and deleting null does
    // nothing. `aboutWnd_` is cleared first, so ApplyLanguage no longer reaches the window.
    QPointer<CAboutWnd> guard(about);
    about->ShowModal();
    aboutWnd_ = nullptr;
    delete guard.data();
}

}  // namespace ui
