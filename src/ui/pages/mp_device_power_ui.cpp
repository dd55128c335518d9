/*
 * Shows a wireless device's battery state in named child widgets. It looks the children up once
 * and hands each status record to a BatteryWidgetModel. It then applies only the fields the model
 * reports as changed. Every method that touches a display calls FindControls first. QPointer
 * fields turn null if a child is destroyed, so each method re-checks the pointers it uses.
 * Register makes the widget available to layouts under two class names.
 */
#include "ui/pages/mp_device_power_ui.h"

#include <algorithm>
#include <span>

#include "ui/controls/image_painter.h"
#include "ui/framework/control_factory.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/notification.h"
#include "ui/framework/text_manager.h"
#include "ui/framework/window.h"

namespace ui {

CMpDevicePowerUI::CMpDevicePowerUI(QWidget* parent) : QWidget(parent) {
    setProperty("controlClass", QString::fromLatin1(kClassName));
}

void CMpDevicePowerUI::Register() {
    // The layout can name the widget by kClassName or by its C++ class name; both names map to the
    // same creator.
    auto create = [](QWidget* parent) -> QWidget* { return new CMpDevicePowerUI(parent); };
    ControlFactory::Instance().RegisterControl(QString::fromLatin1(kClassName), create);
    ControlFactory::Instance().RegisterControl(QStringLiteral("CMpDevicePowerUI"), create);
}

void CMpDevicePowerUI::FindControls() {
    // The look-up runs only once, so a child added after the first call is never found. A child
    // deleted later leaves its QPointer null rather than dangling.
    if (looked_)
        return;
    looked_ = true;
    layout_ = FindSubControlByName(this, QStringLiteral("device_power_Layout"));
    value_ = FindSubControlByName(this, QStringLiteral("device_power_value"));
    logo_ = FindSubControlByName(this, QStringLiteral("device_wuxian_logo"));
    status_ = FindSubControlByName(this, QStringLiteral("device_power_status"));
    progress_ = FindSubControlByName(this, QStringLiteral("device_Power_progress"));
    phone_ = FindSubControlByName(this, QStringLiteral("device_phone_type"));
    // Pictures the layout gives its displays are drawn like every image.
    for (QWidget* w : {logo_.data(), status_.data(), phone_.data()}) {
        if (w != nullptr && w->property("bkimage").isValid())
            SetControlImage(w, w->property("bkimage").toString());
    }
}

void CMpDevicePowerUI::SetEnabled(bool enabled) {
    // Only the battery part's visibility changes. The false result for a missing layout is dropped
    // here.
    ShowPowerLayout(enabled);
}

void CMpDevicePowerUI::SetBatteryStatus(const uint8_t* bytes, size_t length) {
    FindControls();
    // The five displays this method writes must all exist; the layout child is not needed.
    if (!value_ || !logo_ || !progress_ || !status_ || !phone_)
        return;
    // A null pointer with a nonzero length is read as an empty record, so the span never pairs
    // null with a length.
    if (bytes == nullptr)
        length = 0;
    // Records are cut to kMaxStatusBytes. For example, a 100-byte record becomes a 64-byte span.
    const std::span<const uint8_t> record(bytes, std::min(length, kMaxStatusBytes));
    // Each field of the change is optional. An unset field leaves its display untouched, so
    // repeated equal records cause no redraw.
    const pages::BatteryDisplayChange change = model_.SetBatteryStatus(record);
    if (change.progressValue)
        SetControlValue(progress_, *change.progressValue);
    if (change.levelText)
        SetControlText(value_, QString::fromStdString(*change.levelText));
    if (change.band)
        ShowBand(*change.band);
    if (change.wirelessLogoVisible)
        SetControlVisible(logo_, *change.wirelessLogoVisible);
    // A status picture also makes the bar visible.
    if (change.statusImage) {
        SetControlVisible(progress_, true);
        SetControlImage(status_, QString::fromStdString(*change.statusImage));
    }
    if (change.phone) {
        // The tooltip is looked up by id through TextManager, so it follows the current language's
        // texts.
        phone_->setToolTip(
            TextManager::Instance().Text(QString::fromStdString(change.phone->tooltipId)));
        SetControlImage(phone_, QString::fromStdString(change.phone->image));
        SetControlVisible(phone_, true);
    }
}

void CMpDevicePowerUI::ShowBand(pages::BatteryBand band) {
    // Every battery poll reports the band; the style is rebuilt only when it moves.
    if (shownBand_ == band)
        return;
    shownBand_ = band;
    // The bar's background is the charged part; its chunk is the empty one.
    const char* colour = band == pages::BatteryBand::Critical ? "#e53935"
                         : band == pages::BatteryBand::Low    ? "#f0a020"
                                                              : "#45b649";
    progress_->setStyleSheet(
        QStringLiteral("QProgressBar { background: %1; border: 1px solid #c8c8c8; "
                       "border-radius: 2px; } QProgressBar::chunk { background: #3a3a3a; }")
            .arg(QLatin1String(colour)));
}

bool CMpDevicePowerUI::ShowPowerLayout(bool shown) {
    FindControls();
    // Returning false lets a caller tell that the layout has no such child.
    if (!layout_)
        return false;
    layout_->setVisible(shown);
    return true;
}

bool CMpDevicePowerUI::ShowPowerValue(bool shown) {
    FindControls();
    if (!value_)
        return false;
    value_->setVisible(shown);
    return true;
}

bool CMpDevicePowerUI::ShowWirelessLogo(bool shown) {
    FindControls();
    if (!logo_)
        return false;
    logo_->setVisible(shown);
    return true;
}

bool CMpDevicePowerUI::Activate() {
    // A hidden or disabled widget sends nothing and reports false.
    if (!isVisible() || !isEnabled())
        return false;
    // The notification goes out only when the top-level window is a framework Window. The call
    // still returns true otherwise.
    if (auto* w = qobject_cast<Window*>(window()))
        w->SendNotify(this, QString::fromLatin1(notify::kSelectChanged));
    return true;
}

}  // namespace ui
