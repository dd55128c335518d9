/*
 * Runs the settings window: the language list, and an update area fed by a background check.
 * Notify sends window-init to OnWindowInit, which fills the languages, loads or creates the stored
 * check date, and calls StartCheck. StartCheck rebuilds list_ and one row widget per entry, then
 * starts check_. Worker results come back as queued calls that apply only while acceptResults_ is
 * true. The relay message, ticks and button clicks then change list_ and redraw rows through
 * ShowRow. Every close path asks list_.CloseAllowed first, and StopThreads clears acceptResults_
 * before stopping check_.
 */
#include "ui/dialogs/set_wnd.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <array>

#include "i18n/language_list.h"
#include "platform/debug_output.h"
#include "platform/worker_thread.h"
#include "ui/dialogs/update_info_item.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/text_manager.h"
#include "ui/framework/window_messages.h"
#include "update/update_time.h"

namespace ui {
namespace {

constexpr uint32_t kMsgLanguageChanged = 3089;
constexpr uint32_t kMsgUpdateSeen = 3094;
// The same seven scales the message window accepts: 48 to 192 in steps of 24.
constexpr std::array<int, 7> kAcceptedScales = {48, 72, 96, 120, 144, 168, 192};

// Passed to check_.Stop only by StopThreads; the destructor stops without them.
const platform::JoinTexts& StopTexts() {
    static const platform::JoinTexts texts{"所有对象处于激发状态\n",
                                           "所有对象处于非激发状态，超时\n", "错误\n"};
    return texts;
}

bool NameIs(const QString& lowerName, const char* name) {
    return lowerName == QLatin1String(name);
}

}  // namespace

bool IsAcceptedSetWndScale(int dpi) {
    for (int s : kAcceptedScales) {
        if (s == dpi)
            return true;
    }
    return false;
}

CSetWnd::CSetWnd() {
    setObjectName(QStringLiteral("SetWnd"));
    // The title people see, in the current language.
    setProperty("textId", QStringLiteral("main_btn_set"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

CSetWnd::~CSetWnd() {
    // Same order as StopThreads: results are refused first, then the check is stopped.
    acceptResults_ = false;
    check_.Stop();
}

QWidget* CSetWnd::CreateControl(const QString& className, QWidget* parent) {
    // The row class is matched by its kClassName or by its literal name, ignoring case. Any other
    // class falls through to the base window.
    if (className.compare(QLatin1String(CUpdateInfoListItemUI::kClassName), Qt::CaseInsensitive) ==
            0 ||
        className.compare(QLatin1String("CUpdateInfoListItemUI"), Qt::CaseInsensitive) == 0)
        return new CUpdateInfoListItemUI(parent);
    return Window::CreateControl(className, parent);
}

void CSetWnd::InitWindow() {
    // The controls are kept as guarded pointers, so a control the layout lacks or later deletes
    // reads as null.
    titleBar_ = FindTitleBar();
    laterBtn_ = FindControl(QStringLiteral("laterbtn"));
    updateList_ = FindControl(QStringLiteral("device_update_list_info"));
    languageList_ = FindControl(QStringLiteral("Language_combox_info"));
    // A choice from the open list may be applied after its input event has
    // ended; the combo's own signal for a user's choice is the reliable one.
    if (auto* combo = qobject_cast<QComboBox*>(languageList_.data())) {
        connect(combo, &QComboBox::activated, this, [this](int index) {
            // Notify drops kItemSelect from this combo (see OnItemSelect's caller), so this signal
            // is the only path a language choice takes. Negative indexes are ignored.
            if (index >= 0)
                OnItemSelect(languageList_, static_cast<uintptr_t>(index));
        });
    }
    ShowMaximisedState(titleBar_);
    // The update button stays hidden and disabled until ShowUpdateButton finds a ticked row.
    SetControlVisible(FindControl(QStringLiteral("update_fw_and_ap")), false);
    SetControlEnabled(FindControl(QStringLiteral("update_fw_and_ap")), false);
    SetControlCurrentIndex(FindControl(QStringLiteral("get_update_tab_layout")), 0);
}

void CSetWnd::SetScale(int dpi) {
    // Returns early only when both the stored scale and the window's actual DPI already match.
    if (dpi == scale_ && DPI() == dpi)
        return;
    if (!IsAcceptedSetWndScale(dpi)) {
        platform::DebugOutput("SET_WND DPI SET ERROR");
        dpi = 96;
    }
    scale_ = dpi;
    SetDPI(dpi);
}

void CSetWnd::SetMainWindow(Window* main, int languageIndex) {
    mainWnd_ = main;
    languageIndex_ = languageIndex;
}

void CSetWnd::SetDevices(std::vector<update::DeviceVersion> devices) {
    devices_ = std::move(devices);
}

CUpdateInfoListItemUI* CSetWnd::Item(size_t row) const {
    // Null for a row past the end, and for a row widget that has since been deleted.
    return row < items_.size() ? items_[row].data() : nullptr;
}

void CSetWnd::Notify(const Notification& n) {
    if (!n.sender)
        return;
    if (n.type == QLatin1String(notify::kWindowInit)) {
        OnWindowInit();
    } else if (n.type == QLatin1String(notify::kClick)) {
        OnClick(n.sender, n.sender->objectName().toLower());
    } else if (n.type == QLatin1String(notify::kItemSelect) && n.sender != languageList_) {
        OnItemSelect(n.sender, n.wParam);
    } else if (n.type == QLatin1String(notify::kSelectChanged)) {
        OnSelectChanged(n.sender);
    }
}

void CSetWnd::OnWindowInit() {
    // Runs the steps in this order: languages, check date, then the check itself.
    FillLanguageList();
    const std::string datePath = update::UpdateTimePath();
    if (!datePath.empty()) {
        std::optional<std::string> stored = update::ReadCheckDate(datePath);
        // With no stored date, today's date is written. If that write fails, today's date is still
        // used in memory.
        if (!stored) {
            stored = update::TodayCheckDate();
            if (!update::WriteCheckDate(datePath, *stored))
                platform::DebugOutput("updatetime.config could not be written");
        }
        lastCheckDate_ = *stored;
    }
    StartCheck();
}

void CSetWnd::FillLanguageList() {
    auto* combo = qobject_cast<QComboBox*>(languageList_.data());
    if (combo == nullptr)
        return;
    const i18n::LanguageList list = i18n::LoadLanguageList(i18n::LanguageListPath());
    {
        // Blocked so that clearing and refilling the combo emits no signals. Each item's data is
        // its position in the language list.
        const QSignalBlocker block(combo);
        combo->clear();
        for (size_t i = 0; i < list.entries.size(); ++i)
            AddComboTextItem(combo, QString::fromStdString(list.entries[i].textId),
                             static_cast<int>(i));
    }
    SetControlCurrentIndex(combo, languageIndex_);
    combo->setFocus();
}

void CSetWnd::StartCheck() {
    update::UpdateTargetTable table = update::DefaultTargetTable();
    update::FillCurrentVersions(table, devices_, update::ProgramDisplayVersion());
    list_.Reset(table);
    BuildRows();
    // Options from SetCheckOptions are used as given; otherwise the URL and the date file come
    // from update's defaults.
    update::UpdateCheck::Options options = options_;
    if (!optionsSet_) {
        options.url = update::UpdateRequestUrl();
        options.dateFilePath = update::UpdateTimePath();
    }
    // An empty URL makes ShowOverall show the no-server text for every state.
    serverConfigured_ = !options.url.empty();
    checkDone_ = false;
    ShowOverall(update::OverallState::Checking);
    // Set before Start, so results that arrive straight away are already accepted.
    acceptResults_ = true;
    // The worker never touches a control: each result is copied into a call
    // queued to this window's thread, which drops it once the check stopped.
    QPointer<CSetWnd> self(this);
    // Runs on the worker. The row and info are copied into a call queued to this window's thread,
    // and the guarded pointer is checked there.
    auto onRow = [self](int row, const update::UpdateInfo& info) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, row, info] {
                if (self && self->acceptResults_)
                    self->ApplyRowResult(row, info);
            },
            Qt::QueuedConnection);
    };
    auto onDone = [self](const update::CheckSummary& summary) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, summary] {
                if (self && self->acceptResults_)
                    self->ApplyCheckDone(summary);
            },
            Qt::QueuedConnection);
    };
    // If the start fails it is only logged, and the status stays on Checking as just set.
    if (!check_.Start(table, std::move(options), onRow, onDone))
        platform::DebugOutput("update check not started");
}

void CSetWnd::BuildRows() {
    // Old rows are deleted first, so each StartCheck rebuilds the list from scratch.
    for (QPointer<CUpdateInfoListItemUI>& item : items_)
        delete item.data();
    items_.clear();
    if (!updateList_)
        return;
    for (size_t i = 0; i < list_.Size(); ++i) {
        QWidget* built =
            BuildLayout(QString::fromLatin1(CUpdateInfoListItemUI::kLayout), updateList_);
        auto* item = qobject_cast<CUpdateInfoListItemUI*>(built);
        // Building stops at the first bad layout, leaving items_ shorter than list_. Item and
        // ShowRow tolerate the missing rows.
        if (item == nullptr) {
            delete built;
            platform::DebugOutput("update list item layout missing");
            break;
        }
        item->setObjectName(QStringLiteral("update_item_%1").arg(i));
        // The row height follows the window's current scale.
        item->setFixedHeight(Scaled(CUpdateInfoListItemUI::kHeight));
        items_.emplace_back(item);
        ShowRow(i);
    }
    if (QLayout* l = updateList_->layout())
        l->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void CSetWnd::ShowRow(size_t row) {
    // Both checks are needed because items_ and list_ can differ in length.
    if (CUpdateInfoListItemUI* item = Item(row); item != nullptr && row < list_.Size())
        item->Show(list_.Row(row));
}

void CSetWnd::ApplyRowResult(int row, const update::UpdateInfo& info) {
    // A row is redrawn only when list_ reports that the result changed it.
    if (list_.ApplyResult(row, info))
        ShowRow(static_cast<size_t>(row));
}

void CSetWnd::ApplyCheckDone(const update::CheckSummary& summary) {
    checkDone_ = true;
    list_.FinishCheck();
    for (size_t i = 0; i < list_.Size(); ++i)
        ShowRow(i);
    ShowUpdateButton();
    // The date is re-read from the date file the check was also given. If it cannot be read, the
    // earlier date stays.
    if (const std::string path = update::UpdateTimePath(); !path.empty()) {
        if (std::optional<std::string> stored = update::ReadCheckDate(path))
            lastCheckDate_ = *stored;
    }
    ShowOverall(summary.overall);
}

// The spinning ring shows only while Checking, and the status image shows otherwise. Without a
// server, a fixed text id is shown and the main window hears nothing. A state other than UpToDate
// shows its own text id. UpToDate becomes plain text, the translated phrase plus lastCheckDate_,
// with the id cleared. That is why kMsgLanguageChanged redraws it by hand.
void CSetWnd::ShowOverall(update::OverallState state, bool tellMainWindow) {
    overall_ = state;
    const bool checking = state == update::OverallState::Checking;
    SetControlVisible(FindControl(QStringLiteral("update_status_ring")), checking);
    SetControlVisible(FindControl(QStringLiteral("update_status_image")), !checking);
    QWidget* text = FindControl(QStringLiteral("Update_Status_text"));
    if (!serverConfigured_) {
        SetTextId(text, QString::fromLatin1(update::kNoServerTextKey));
        return;
    }
    if (state != update::OverallState::UpToDate) {
        SetTextId(text, QString::fromLatin1(update::OverallTextKey(state)));
        return;
    }
    if (text != nullptr) {
        text->setProperty("textId", QVariant());
        if (auto* label = qobject_cast<QLabel*>(text))
            label->setTextFormat(Qt::PlainText);
        SetControlText(
            text, TextManager::Instance().Text(QString::fromLatin1(update::OverallTextKey(state))) +
                      QString::fromStdString(lastCheckDate_));
    }
    // Sent only for UpToDate with a server configured, and only when tellMainWindow is true.
    if (tellMainWindow && mainWnd_)
        mainWnd_->Send(kMsgUpdateSeen, 0, 0);
}

void CSetWnd::ShowUpdateButton() {
    QWidget* button = FindControl(QStringLiteral("update_fw_and_ap"));
    // The button is enabled and shown only when at least one row is ticked.
    const bool any = list_.AnyTicked();
    SetControlEnabled(button, any);
    SetControlVisible(button, any);
}

void CSetWnd::OnClick(QWidget* sender, const QString& name) {
    // The title-bar buttons are matched by pointer before any name is compared.
    if (sender == titleBar_.close || sender == laterBtn_) {
        RequestClose();
    } else if (sender == titleBar_.min) {
        Send(kWmSysCommand, kScMinimize, 0);
    } else if (sender == titleBar_.max) {
        Send(kWmSysCommand, kScMaximize, 0);
    } else if (sender == titleBar_.restore) {
        Send(kWmSysCommand, kScRestore, 0);
    } else if (NameIs(name, "update_fw_and_ap")) {
        SetControlCurrentIndex(FindControl(QStringLiteral("get_update_tab_layout")), 1);
    } else if (NameIs(name, "update_ok_btn")) {
        // Confirms the ticked rows and redraws them. The update button is disabled, though left
        // visible, and the view goes back to tab 0.
        list_.ConfirmUpdates();
        for (size_t i = 0; i < list_.Size(); ++i)
            ShowRow(i);
        SetControlEnabled(FindControl(QStringLiteral("update_fw_and_ap")), false);
        SetControlCurrentIndex(FindControl(QStringLiteral("get_update_tab_layout")), 0);
    } else if (NameIs(name, "set_in_update_wnd_btn")) {
        SetControlVisible(FindControl(QStringLiteral("update_tishi_layout")), false);
        // Hiding the hint layout goes with a resize to the scaled full size, for example 945x750
        // at a scale of 144.
        resize(Scaled(kSetWndWidth), Scaled(kSetWndHeight));
    }
    // "menubtn" and "homepage_btn" do nothing.
}

void CSetWnd::OnItemSelect(QWidget* sender, uintptr_t index) {
    // Only the language combo is accepted, and indexes above 0xFFFF are refused. The index is
    // stored, then sent to the main window as wParam.
    if (sender != languageList_ || index > 0xFFFF)
        return;
    languageIndex_ = static_cast<int>(index);
    if (mainWnd_)
        mainWnd_->Send(kMsgLanguageChanged, index, 0);
}

void CSetWnd::OnSelectChanged(QWidget* sender) {
    // Only the tick boxes named "check_name_select" count. Each one is matched to the row whose
    // widget contains it.
    if (sender->objectName().compare(QLatin1String("check_name_select"), Qt::CaseInsensitive) != 0)
        return;
    for (size_t i = 0; i < items_.size(); ++i) {
        CUpdateInfoListItemUI* item = items_[i];
        if (item != nullptr && item->isAncestorOf(sender))
            list_.SetTicked(static_cast<int>(i), ControlChecked(sender));
    }
    ShowUpdateButton();
}

void CSetWnd::StopThreads() {
    // Cleared first, so queued results that arrive after this point are dropped.
    acceptResults_ = false;
    check_.Stop(&StopTexts());
}

void CSetWnd::RequestClose() {
    // If list_ refuses, the close is silently ignored and the window stays open.
    if (!list_.CloseAllowed())
        return;
    StopThreads();
    Close(0);
}

void CSetWnd::OnCloseRequest() {
    // The window manager's close acts like the close button; it never ends
    // the program.
    RequestClose();
}

void CSetWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        RequestClose();
        return;
    }
    Window::keyPressEvent(event);
}

intptr_t CSetWnd::HandleCustomMessage(uint32_t message, uintptr_t wParam, intptr_t lParam,
                                      bool& handled) {
    handled = false;
    // Handled only when a relay number is set and matches. list_ decodes the relay, and the row
    // being updated is redrawn, with its progress bar set when the progress is 0 or more.
    if (relayMessage_ != 0 && message == relayMessage_) {
        handled = true;
        const update::UpdateList::RelayEffect effect = list_.ApplyRelay(wParam, lParam);
        const int row = list_.RowBeingUpdated();
        if (effect.changed && row >= 0) {
            ShowRow(static_cast<size_t>(row));
            if (effect.progress >= 0 && Item(static_cast<size_t>(row)) != nullptr)
                Item(static_cast<size_t>(row))->SetProgress(effect.progress);
        }
        // A change in the overall state redraws every row before the status line.
        if (effect.overallChanged) {
            for (size_t i = 0; i < list_.Size(); ++i)
                ShowRow(i);
            ShowOverall(effect.overall);
        }
        return 0;
    }
    switch (message) {
        case kWmClose:
            // A refused close is marked handled and swallowed. An allowed one stops the check and
            // leaves handled false, so the base window goes on to close.
            if (!list_.CloseAllowed()) {
                handled = true;
                return 0;
            }
            StopThreads();
            return 0;
        case kMsgLanguageChanged:
            // The plain UpToDate line has no text id, so it is rebuilt in the new language without
            // sending 3094 again.
            if (overall_ == update::OverallState::UpToDate && serverConfigured_)
                ShowOverall(overall_, false);
            update();
            return 0;
        default:
            return 0;
    }
}

void CSetWnd::changeEvent(QEvent* event) {
    Window::changeEvent(event);
    // Keeps the title bar's maximise and restore buttons in step with the window state.
    if (event->type() == QEvent::WindowStateChange)
        ShowMaximisedState(titleBar_);
}

}  // namespace ui
