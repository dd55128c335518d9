/*
 * Builds a test harness around the main window. It loads the repository skin, registers the
 * program's classes and messages, and installs a simulated HID backend with zero report latency.
 * It also owns the simulated devices and the window. Tests construct a WindowWorld and call one of
 * the Start variants, which pump events until the window reports it is initialised. They then plug
 * devices and query entries by row. Destruction resets the window, then the devices, and only then
 * clears the global backend.
 */
#include "window_test_support.h"

#include "hid/hid_backend.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/skin.h"
#include "ui/main_window/app_messages.h"
#include "ui/main_window/control_classes.h"
#include "ui/pages/device_option_ui.h"
#include "ui_test_support.h"

namespace uitest {

void UseProgramSkin() {
    EnsureApplication();
    ui::Skin& skin = ui::Skin::Instance();
    // Releasing before reloading gives each world a freshly loaded skin, even when an earlier
    // world in the same process already loaded one.
    skin.Release();
    skin.SetResourcePath(QStringLiteral(QX70_SOURCE_DIR "/resources/skin/"));
    skin.LoadResourceIndex(QStringLiteral("res.xml"));
    ui::RegisterControlClasses();
    ui::RegisterInstanceMessage();
    ui::RegisterGuidMessages();
    ui::SetWindowBusUse(false);
}

WindowWorld::WindowWorld() : backend_(std::make_shared<sim::SimBackend>()) {
    UseProgramSkin();
    // With zero latency, simulated reports answer without delay, so the event-pumping waits below
    // stay short.
    backend_->SetReportLatencyMicros(0);
    hid::SetBackend(backend_);
    sim::SimulatedDevicesOptions none;
    // Every simulated unit starts unplugged and persistence is off, so each test plugs exactly the
    // units it needs.
    none.keyboard = none.receiver = none.mousePad = none.headset = false;
    none.persist = false;
    devices_ = std::make_unique<sim::SimulatedDevices>(backend_, none);
}

WindowWorld::~WindowWorld() {
    // The window goes before the devices it lists, and both go before the backend is unset.
    window_.reset();
    devices_.reset();
    hid::SetBackend(nullptr);
}

bool WindowWorld::Start() {
    window_ = std::make_unique<ui::CMainWnd>();
    if (!window_->Create(nullptr, QStringLiteral("test"), 1000, 640))
        return false;
    window_->show();
    // The first discovery pass wakes the window.
    return ProcessUntil([this] { return window_->Initialised() && window_->isVisible(); }, 5000);
}

bool WindowWorld::StartWithKeyboard() {
    if (!Start() || !devices_->Plug(sim::SimUnit::Keyboard))
        return false;
    // Once the keyboard is plugged it takes row 0; this waits up to 5000 ms for that entry to be
    // shown and selected.
    return ProcessUntil([this] { return Selected(0); }, 5000);
}

bool WindowWorld::StartInTray() {
    window_ = std::make_unique<ui::CMainWnd>();
    if (!window_->Create(nullptr, QStringLiteral("test"), 1000, 640))
        return false;
    // show() is never called on this path, so only Initialised is awaited; isVisible would stay
    // false.
    window_->StartInTray();
    return ProcessUntil([this] { return window_->Initialised(); }, 5000);
}

device::CVornelKeyboardDevice& WindowWorld::Keyboard() {
    // The cast is unchecked: row 0 must already hold the keyboard, as it does after
    // StartWithKeyboard.
    return *static_cast<device::CVornelKeyboardDevice*>(window_->DeviceOfRow(0));
}

QWidget* WindowWorld::KeyboardPageControl(const char* name) {
    return ui::FindSubControlByName(window_->PageOfRow(0), QString::fromLatin1(name));
}

void WindowWorld::Close() {
    window_->close();
    // Pumping pending events lets the queued close and shutdown handling run before the caller
    // checks anything.
    ProcessPending();
}

bool WindowWorld::Shown(int row) const {
    ui::CDeviceOptionUI* e = window_->EntryOfRow(row);
    return e != nullptr && e->IsShown();
}

bool WindowWorld::Selected(int row) const {
    ui::CDeviceOptionUI* e = window_->EntryOfRow(row);
    return e != nullptr && e->IsShown() && e->IsSelected();
}

bool WindowWorld::NoDeviceShown() const {
    QWidget* w = window_->FindControl(QStringLiteral("No_device_Link"));
    // True only when the link control exists and is not hidden; a missing control counts as not
    // shown.
    return w != nullptr && !w->isHidden();
}

QString WindowWorld::Background() const {
    return window_->Root()->property("bkimage").toString();
}

}  // namespace uitest
