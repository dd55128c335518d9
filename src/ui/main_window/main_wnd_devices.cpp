// The main window's device bar: one battery widget, page, device object and
// entry per device model, entry states, selection and its backgrounds, the
// entries' link notices, the scroll buttons and the bar lock.
#include <QBoxLayout>
#include <QComboBox>
#include <QLayout>
#include <QStackedWidget>

#include "device/device_classes.h"
#include "device/device_registry.h"
#include "device/keyboard_light_driver.h"
#include "platform/debug_output.h"
#include "profile/profile_list.h"
#include "ui/controls/background_image.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/skin.h"
#include "ui/main_window/macro_recording.h"
#include "ui/main_window/main_wnd.h"
#include "ui/pages/device_option_ui.h"
#include "ui/pages/device_page_adapter.h"
#include "ui/pages/device_profile_ui.h"
#include "ui/pages/light_control_ui.h"
#include "ui/pages/macro_control_ui.h"
#include "ui/pages/mp_device_power_ui.h"

namespace ui {
namespace {

// Skin layout of the battery widget; one is built into the power switch stack for each model row
// that gets an entry.
constexpr const char* kPowerWidgetLayout = "XML/CustomControlXML/MpDevicePower.ui";
}  // namespace

// Null in, null out; any other device answers with its own basic profile.
profile::CBasicProfiledata* ProfileOf(device::CVornelUSBDevice* d) {
    return d != nullptr ? d->BasicProfile() : nullptr;
}

// The array is zero-initialised, so every element after the last model triplet stays 0. The four
// header values and the model count come first, then one (vendor, product, type) triplet per model
// starting at index 5. With two models, report[4] is 2, the triplets fill indices 5 to 10, and 11
// onward is zero.
std::array<int32_t, 256> BuildVoveDodaReport() {
    std::array<int32_t, 256> report{};
    report[0] = 2;
    report[1] = 3;
    report[2] = 0;
    report[3] = 2;
    const auto products = device::BarProducts();
    report[4] = static_cast<int32_t>(products.size());
    for (size_t i = 0; i < products.size(); ++i) {
        const device::ProductRow& m = products[i];
        report[5 + 3 * i] = m.vendorId;
        report[6 + 3 * i] = m.productId;
        report[7 + 3 * i] = m.deviceType;
    }
    return report;
}

// Only indices 0 to 3 map to a row; -1 or 4 gives null, so the accessors below can take any
// integer.
const CMainWnd::DeviceRow* CMainWnd::RowAt(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<size_t>(row)]
                                                            : nullptr;
}

// Null for a row out of range or a row whose model has not been built yet.
device::CVornelUSBDevice* CMainWnd::DeviceOfRow(int row) const {
    const DeviceRow* r = RowAt(row);
    return r != nullptr ? r->device.get() : nullptr;
}

// The QPointer gives null once the entry widget has been deleted, not a dangling pointer.
CDeviceOptionUI* CMainWnd::EntryOfRow(int row) const {
    const DeviceRow* r = RowAt(row);
    return r != nullptr ? r->entry.data() : nullptr;
}

QWidget* CMainWnd::PageOfRow(int row) const {
    const DeviceRow* r = RowAt(row);
    return r != nullptr ? r->page.data() : nullptr;
}

CMpDevicePowerUI* CMainWnd::PowerOfRow(int row) const {
    const DeviceRow* r = RowAt(row);
    return r != nullptr ? r->power.data() : nullptr;
}

device::CVornelUSBDevice* CMainWnd::CurrentDevice() const {
    return lifecycle_.CurrentDevice();
}

// Entries come back in the layout's order, which is the order CreateOptionAndPage inserted them,
// not row order. Spacers and other widgets are skipped. A missing bar or layout gives an empty
// list.
std::vector<CDeviceOptionUI*> CMainWnd::BarEntries() const {
    std::vector<CDeviceOptionUI*> entries;
    QWidget* bar = FindControl(QStringLiteral("device_select_layout"));
    if (bar == nullptr || bar->layout() == nullptr)
        return entries;
    QLayout* layout = bar->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* entry = qobject_cast<CDeviceOptionUI*>(layout->itemAt(i)->widget()))
            entries.push_back(entry);
    }
    return entries;
}

// Builds a model row at most once: the guard below returns when the slot's type has no product,
// the product has no bar row, or that row already has an entry. A second slot of the same model
// therefore shares the first one's device, page and entry.
void CMainWnd::CreateOptionAndPage(int slotIndex) {
    const hid::DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    // A device behind the receiver has the page of its product.
    const device::ProductRow* product = device::ProductOfType(slot.deviceType);
    if (product == nullptr || product->barRow < 0 ||
        rows_[static_cast<size_t>(product->barRow)].entry)
        return;
    const device::ProductRow& model = *product;
    const int row = model.barRow;
    auto* deviceSwitch =
        qobject_cast<QStackedWidget*>(FindControl(QStringLiteral("device_switch")));
    auto* powerSwitch =
        qobject_cast<QStackedWidget*>(FindControl(QString::fromLatin1(device::kPowerSwitch)));
    QWidget* bar = FindControl(QStringLiteral("device_select_layout"));
    // Without the page stack or the bar layout in the skin, nothing is built and the row stays
    // empty.
    if (deviceSwitch == nullptr || bar == nullptr || bar->layout() == nullptr)
        return;

    // The entry is built without a parent and is deleted if the layout yields some other class, so
    // a failed build leaves no orphan.
    QWidget* built = BuildLayout(QString::fromLatin1(device::kDeviceOptionLayout), nullptr);
    auto* entry = qobject_cast<CDeviceOptionUI*>(built);
    if (entry == nullptr) {
        delete built;
        return;
    }
    QWidget* page = BuildLayout(QString::fromLatin1(model.pageLayout), deviceSwitch);
    // The page already has the page stack as parent; only the parentless entry has to be freed
    // here.
    if (page == nullptr) {
        delete entry;
        return;
    }
    CMpDevicePowerUI* power = nullptr;
    // The battery widget is optional. Power stays null when the skin has no power stack or the
    // layout yields another class.
    if (powerSwitch != nullptr) {
        QWidget* widget = BuildLayout(QString::fromLatin1(kPowerWidgetLayout), powerSwitch);
        power = qobject_cast<CMpDevicePowerUI*>(widget);
        if (power == nullptr)
            delete widget;
        else
            power->SetWidgetKind(model.deviceType, 0);
    }

    // The row owns the device and the adapters through unique_ptr. The widgets belong to their Qt
    // parents, so the row only watches them through QPointer.
    DeviceRow& r = rows_[static_cast<size_t>(row)];
    r.page = page;
    r.power = power;
    r.entry = entry;
    r.device = model.make();
    device::CVornelUSBDevice& d = *r.device;
    // Keyboards get a KeyboardPageAdapter and other devices a plain one. The static_cast below
    // relies on this pairing.
    auto* keyboard = dynamic_cast<device::CVornelKeyboardDevice*>(&d);
    if (keyboard != nullptr) {
        auto adapter = std::make_unique<KeyboardPageAdapter>(page);
        adapter->SetPowerWidget(power);
        keyboard->SetKeyboardView(adapter.get());
        r.pageView = std::move(adapter);
    } else {
        r.pageView = std::make_unique<DevicePageAdapter>(page);
    }
    // The device is fully wired (model, window, profile name, battery widget, slot, page view)
    // before InitPage runs, so the page is built against these.
    d.Configure(model);
    d.SetMainWindow(this);
    d.SetProfileName(profileName_);
    d.SetPowerWidget(power);
    d.SetSlotRecord(slot);
    d.SetPageView(r.pageView.get());
    if (keyboard != nullptr) {
        r.lighting = std::make_unique<device::KeyboardLightingDriver>(*keyboard);
        r.lighting->SetPageView(r.pageView.get());
        auto* keyboardView = static_cast<KeyboardPageAdapter*>(r.pageView.get());
        keyboardView->SetPresetLists(&r.lighting->NameLists());
        // Painted keys are stored in the group the page shows.
        r.lighting->SetLightPage(keyboardView);
    }
    // The page's profile bar: BuildPage (in InitPage) loads its list and the
    // device starts on the profile it selects (a first run creates "profile1").
    d.SetProfileBar(qobject_cast<CDeviceProfileUI*>(
        FindSubControlByName(page, QStringLiteral("DeviceProfileItem"))));
    // Order matters: the profile bar is set first, InitPage loads its list, and only then are the
    // profile paths bound and the selected profile loaded.
    d.InitPage();
    d.BindProfilePaths();
    d.LoadActiveProfile();
    // A newly built device starts with the window's current light-control state.
    d.SetLightControl(lightControl_);
    // The macro page lists its macros from the start and stays with this
    // device, whichever one is current when it acts.
    if (CMacroControlUI* macros = MacroPageIn(page)) {
        BindMacroPage(*macros, d);
        macroRecording_->PreparePage(*macros, d);
    }

    // Entries go in model order, before the bar's closing spacer.
    auto* box = qobject_cast<QBoxLayout*>(bar->layout());
    // When the last layout item is a spacer, the entry goes just before it. With 3 items and a
    // spacer at index 2, the entry is inserted at index 2. An empty layout inserts at 0.
    const int count = bar->layout()->count();
    const bool spacerLast = count > 0 && bar->layout()->itemAt(count - 1)->spacerItem() != nullptr;
    if (box != nullptr)
        box->insertWidget(spacerLast ? count - 1 : count, entry);
    else
        bar->layout()->addWidget(entry);
    entry->SetGroup(QString::fromLatin1(device::kTabHeader));
    // The tab index is the page's position in the page stack; SetEntryState and
    // OnDeviceBarSelected switch to it.
    entry->BindTab(QStringLiteral("device_switch"), deviceSwitch->indexOf(page));
    const QString powerName = QString::fromLatin1(device::kPowerSwitch);
    // With no battery widget the power index is -1, and selecting the entry then hides the power
    // stack.
    entry->SetPowerPage(
        &powerName, powerSwitch != nullptr && power != nullptr ? powerSwitch->indexOf(power) : -1);
    entry->SetKind(model.deviceType, 0);
    entry->SetNameTextId(QString::fromLatin1(model.nameTextId));
    entry->SetPreviewPanel(r.pageView->SelectPanel());
    entry->SetSynchroVisible(false);
    // The entry stays hidden until the lifecycle reports the device through SetEntryState.
    entry->SetVisible(false);
    entry->SetDevice(&d);
    // The lifecycle learns of the row only after the device and entry are complete.
    lifecycle_.BindModel(row, &d, entry);
}

void CMainWnd::SetEntryState(int row, bool visible, bool select) {
    // A hidden entry is a device lost (unplugged, asleep): what its macro
    // page asked about may no longer hold.
    if (!visible)
        if (CMacroControlUI* macros = MacroPageIn(PageOfRow(row)))
            macros->DeviceLost();
    // With select, the page stack and the power stack switch to the entry's indices before the
    // entry is marked selected.
    if (CDeviceOptionUI* entry = EntryOfRow(row)) {
        entry->SetVisible(visible);
        if (select) {
            QWidget* tabs = FindControl(entry->GetTabName());
            if (tabs == nullptr || entry->GetTabIndex() < 0)
                return;
            SetControlCurrentIndex(tabs, entry->GetTabIndex());
            QWidget* power = FindControl(entry->GetPowerLayoutName());
            if (power == nullptr)
                return;
            if (entry->GetPowerIndex() < 0) {
                power->hide();
            } else {
                power->show();
                SetControlCurrentIndex(power, entry->GetPowerIndex());
            }
            entry->Select(true);
        }
    }
    // Only shown entries count, both for the no-device indicator and for the synchronised
    // selection.
    int shown = 0;
    int synchro = 0;
    const std::vector<CDeviceOptionUI*> entries = BarEntries();
    for (CDeviceOptionUI* e : entries) {
        if (e->IsShown()) {
            ++shown;
            if (e->IsSynchroSelected())
                ++synchro;
        }
    }
    QWidget* noDevice = FindControl(QStringLiteral("No_device_Link"));
    // With no entry shown, the no-device indicator appears and both stacks fall back to page 0.
    if (shown > 0) {
        SetControlVisible(noDevice, false);
    } else {
        SetControlVisible(noDevice, true);
        SetControlCurrentIndex(FindControl(QStringLiteral("device_power_switch")), 0);
        SetControlCurrentIndex(FindControl(QStringLiteral("device_switch")), 0);
    }
    // The lighting pages show the same-effect button only with several
    // devices connected.
    for (const DeviceRow& r : rows_) {
        if (CLightControlUI* light = LightPageOf(r.page))
            light->SetMultiDevice(shown > 1);
    }
    // Synchronising needs at least two shown, selected entries. If two were synchronised and one
    // is unplugged, synchro is 1 and the remaining mark is cleared.
    if (synchro < 2) {
        for (CDeviceOptionUI* e : entries) {
            if (e->IsSynchroSelected())
                e->SetSynchroSelected(false);
        }
    }
}

// Reads the lifecycle's record rather than scanning the bar widgets.
void CMainWnd::RefreshNoDeviceIndicator() {
    SetControlVisible(FindControl(QStringLiteral("No_device_Link")), !lifecycle_.AnyEntryShown());
}

// Child windows close first. Recordings stop next, and while key editing is on the capture hook is
// released through the synchronous message 1054. BarLock(true, true) then re-enables the bars and
// sets keyEdit_ back to true.
void CMainWnd::OnSelectedDeviceLost() {
    CloseChildWindows();
    // A recording of the lost device is stopped and saved whatever the key
    // edit flag says: its stop button is on a page that is no longer shown.
    macroRecording_->StopAll();
    if (keyEdit_) {
        Send(kMsgKeyCaptureHook, 0, 0);
    }
    BarLock(true, true);
}

void CMainWnd::OnEntryNotice(int row, int linkUp) {
    CDeviceOptionUI* entry = EntryOfRow(row);
    if (entry == nullptr)
        return;
    // On link loss the lost entry is hidden. If it was the shown, selected one, the
    // lowest-numbered other shown row is selected instead. For example, with rows 0 and 2 shown
    // and 0 selected, losing row 0 selects row 2.
    if (linkUp == 0) {
        int other = -1;
        if (entry->IsShown() && entry->IsSelected()) {
            OnSelectedDeviceLost();
            for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
                CDeviceOptionUI* e = EntryOfRow(i);
                if (i != row && e != nullptr && e->IsShown()) {
                    other = i;
                    break;
                }
            }
        }
        SetEntryState(row, false, false);
        if (other >= 0)
            SetEntryState(other, true, true);
        platform::DebugOutput("2.4gcesvdfherhue 1");
        return;
    }
    // Read before showing the entry, so only a first device to appear gets selected; later
    // arrivals are shown without taking the selection.
    const bool noneShown = !lifecycle_.AnyEntryShown();
    if (!entry->IsShown())
        SetEntryState(row, true, noneShown);
}

// Unselected entries are ignored. selectedIndex_ is the entry's position in the bar, not its row.
void CMainWnd::OnDeviceBarSelected(CDeviceOptionUI* entry) {
    if (entry == nullptr || !entry->IsSelected())
        return;
    const std::vector<CDeviceOptionUI*> entries = BarEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == entry)
            selectedIndex_ = static_cast<int>(i);
    }
    selectedKind_ = entry->GetKind();
    selectedVariant_ = entry->GetVariant();
    if (device::CVornelUSBDevice* d = entry->GetDevice()) {
        const int type = d->GetSlotRecord().deviceType;
        QWidget* page = PageOfRow(d->GetModelRow());
        // The macro page follows the device's folder.
        if (CMacroControlUI* macros = MacroPageIn(page))
            macroRecording_->PreparePage(*macros, *d);
        auto* functions = qobject_cast<QComboBox*>(
            FindSubControlByName(page, QStringLiteral("keyset_function_combo")));
        // Giving role Qt::UserRole - 1 the value 0 clears the item's flags in a standard item
        // model and so disables it. An invalid QVariant restores the default flags.
        const int item8 = functions != nullptr ? functions->findText(QStringLiteral("8")) : -1;
        // The slot record holds the wired identity, also behind the receiver.
        const device::ProductRow* product = device::ProductOfType(type);
        // A slot type that only maps to the product (a device behind the receiver) counts as
        // unknown here. It then gets neither the product's background nor a receiver target.
        const bool known = product != nullptr && type == product->deviceType;
        if (known && product->background != nullptr) {
            SetRootBackground(QString::fromLatin1(product->background));
            // Item 8 (the factory function) shows only for devices that have it.
            if (item8 >= 0)
                functions->setItemData(item8,
                                       product->factoryKeyFunction ? QVariant() : QVariant(0),
                                       Qt::UserRole - 1);
        }
        // The receiver target is sent only over an open command channel in receiver mode with the
        // link up.
        if (known && product->receiverType != 0 && d->IsCommandChannelOpen() &&
            d->CommandChannel().ReceiverMode() && d->IsLinkUp()) {
            d->CommandChannel().SetReceiverTarget(product->receiverTarget);
        }
    }
    QWidget* power = FindControl(entry->GetPowerLayoutName());
    if (power == nullptr)
        return;
    if (entry->GetPowerIndex() < 0) {
        power->hide();
    } else {
        power->show();
        SetControlCurrentIndex(power, entry->GetPowerIndex());
    }
}

void CMainWnd::SetRootBackground(const QString& image) {
    SetBackgroundImage(Root(), image);
}

// Steps to the nearest shown entry after or before the selected one in bar order, skipping hidden
// entries and without wrapping. It does nothing when no shown entry is selected or none lies in
// that direction.
void CMainWnd::ScrollDeviceBar(bool next) {
    const std::vector<CDeviceOptionUI*> entries = BarEntries();
    int selected = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->IsShown() && entries[i]->IsSelected()) {
            selected = static_cast<int>(i);
            break;
        }
    }
    if (selected < 0)
        return;
    CDeviceOptionUI* target = nullptr;
    if (next) {
        for (size_t i = static_cast<size_t>(selected) + 1; i < entries.size() && target == nullptr;
             ++i) {
            if (entries[i]->IsShown())
                target = entries[i];
        }
    } else {
        for (int i = selected - 1; i >= 0 && target == nullptr; --i) {
            if (entries[static_cast<size_t>(i)]->IsShown())
                target = entries[static_cast<size_t>(i)];
        }
    }
    if (target == nullptr)
        return;
    // Bar order differs from row order, so the target entry is mapped back to its row before
    // SetEntryState selects it.
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        if (EntryOfRow(row) == target)
            SetEntryState(row, true, true);
    }
}

// bars decides whether the device bar and the current page's profile bar follow enabled. The key
// page's save, cancel and profile-save buttons always take the opposite state. For example,
// BarLock(true, false) at the start of key editing locks the bars, enables those buttons and sets
// keyEdit_ to false.
void CMainWnd::BarLock(bool bars, bool enabled) {
    device::CVornelUSBDevice* current = CurrentDevice();
    QWidget* page = current != nullptr ? PageOfRow(current->GetModelRow()) : nullptr;
    if (bars) {
        SetControlEnabled(FindControl(QStringLiteral("device_select_layout")), enabled);
        SetControlEnabled(FindSubControlByName(page, QStringLiteral("DeviceProfileItem")), enabled);
    }
    const device::ProductRow* product =
        device::ProductOfType(current != nullptr ? current->GetDeviceType() : 0);
    if (product != nullptr && product->hasKeyPage) {
        for (const char* name : {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"})
            SetControlEnabled(FindSubControlByName(page, QString::fromLatin1(name)), !enabled);
    }
    keyEdit_ = enabled;
}

void CMainWnd::ShowLoadingLayer(bool show) {
    QWidget* loading = FindControl(QStringLiteral("Loading_Layout"));
    QWidget* dark = FindControl(QStringLiteral("dark_device_bk"));
    // The loading layer and its dark backdrop change together; if either is missing, neither
    // changes.
    if (loading == nullptr || dark == nullptr)
        return;
    loading->setVisible(show);
    dark->setVisible(show);
}

}  // namespace ui
