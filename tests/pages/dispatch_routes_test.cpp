// Properties of the route tables rather than a copy of them: every row is
// reached by its own name (none shadowed by an earlier one), every route has
// its info, an owner and a row, and the matching rules (case, prefixes and
// their indices, title-bar identities) hold.
#include "pages/dispatch_routes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pages/page_hooks.h"

using pages::FindRoute;
using pages::NotifyKind;
using pages::Owner;
using pages::Route;

namespace {

using K = NotifyKind;
using R = Route;
using O = Owner;

constexpr NotifyKind kRoutedKinds[] = {
    K::WindowInit,   K::WindowSize,       K::ColorChanged, K::Click,     K::SelectChanged,
    K::ValueChanged, K::MoveValueChanged, K::ItemSelect,   K::KillFocus, K::ClickSelectEnd,
    K::KeyPaint,     K::ItemActivate,     K::SetFocus,
};

// A control name the row is written for: the name itself, or for a prefix
// row the prefix with the first index.
std::string NameFor(const pages::RouteRow& row) {
    return row.match == pages::Match::Prefix ? std::string(row.name) + "0" : row.name;
}

const char* KindName(NotifyKind k) {
    switch (k) {
        case K::WindowInit:
            return "windowinit";
        case K::WindowSize:
            return "windowsize";
        case K::ColorChanged:
            return "colorchanged";
        case K::Click:
            return "click";
        case K::SelectChanged:
            return "selectchanged";
        case K::ValueChanged:
            return "valuechanged";
        case K::MoveValueChanged:
            return "movevaluechanged";
        case K::ItemSelect:
            return "itemselect";
        case K::KillFocus:
            return "killfocus";
        case K::ClickSelectEnd:
            return "click_select_end";
        case K::KeyPaint:
            return "keypaint";
        case K::ItemActivate:
            return "itemactivate";
        case K::SetFocus:
            return "setfocus";
        default:
            return "?";
    }
}

}  // namespace

// Each row is reached by the name it is written for: a row shadowed by an
// earlier one, or one whose name does not fit its match rule, fails here.
TEST(DispatchRoutes, EveryRowIsReachedByItsOwnName) {
    for (NotifyKind k : kRoutedKinds) {
        for (const pages::RouteRow& row : pages::RoutesOf(k)) {
            if (row.match == pages::Match::Identity) {
                const auto hit = FindRoute(k, "any control", row.name);
                ASSERT_TRUE(hit.has_value()) << KindName(k) << " " << row.name;
                EXPECT_EQ(hit->row, &row) << KindName(k) << " " << row.name;
                continue;
            }
            const std::string name = NameFor(row);
            const auto hit = FindRoute(k, name);
            ASSERT_TRUE(hit.has_value()) << KindName(k) << " " << name;
            EXPECT_EQ(hit->row, &row)
                << KindName(k) << " " << name << " goes to " << pages::InfoOf(hit->route).name;
            EXPECT_TRUE(pages::IndexAccepted(*hit, 170)) << KindName(k) << " " << name;
        }
    }
    for (const pages::RouteRow& row : pages::MenuRoutes()) {
        const auto hit = FindRoute(pages::MenuRoutes(), row.name);
        ASSERT_TRUE(hit.has_value()) << row.name;
        EXPECT_EQ(hit->row, &row) << row.name;
        EXPECT_EQ(hit->index, row.arg) << row.name;
    }
}

// The route list is in Route order with an owner each, and every route is
// reached from some table: a route no notification reaches is dead code.
TEST(DispatchRoutes, EveryRouteHasItsInfoAnOwnerAndARow) {
    const auto routes = pages::AllRoutes();
    std::set<Route> reachable;
    for (NotifyKind k : kRoutedKinds) {
        for (const pages::RouteRow& row : pages::RoutesOf(k))
            reachable.insert(row.route);
    }
    for (const pages::RouteRow& row : pages::MenuRoutes())
        reachable.insert(row.route);
    for (size_t i = 0; i < routes.size(); ++i) {
        const pages::RouteInfo& info = routes[i];
        EXPECT_EQ(static_cast<size_t>(info.route), i) << info.name;
        EXPECT_EQ(&pages::InfoOf(info.route), &info) << info.name;
        EXPECT_LT(info.owner, Owner::Count) << info.name;
        EXPECT_NE(std::string(info.name), "") << i;
        EXPECT_TRUE(reachable.contains(info.route)) << info.name;
    }
    // A few rows the window depends on, spelt out.
    EXPECT_EQ(FindRoute(K::Click, "closebtn")->route, R::CloseToTray);
    EXPECT_EQ(FindRoute(K::ItemSelect, "light_combo_modeSelect")->route, R::LightMode);
    EXPECT_EQ(pages::InfoOf(R::LightMode).owner, O::LightingPage);
    EXPECT_EQ(FindRoute(K::Click, "key_17")->route, R::SelectKey);
    EXPECT_EQ(FindRoute(K::Click, "key_17")->index, 17);
}

TEST(DispatchRoutes, TitleButtonsMatchByIdentityOnly) {
    // A control merely named like a title button is not it.
    EXPECT_FALSE(FindRoute(K::Click, "minbtn").has_value());
    EXPECT_FALSE(FindRoute(K::Click, "setbtn").has_value());
    const std::pair<const char*, Route> identities[] = {{"minbtn", R::Minimize},
                                                        {"maxbtn", R::Maximize},
                                                        {"restorebtn", R::Restore},
                                                        {"skinbtn", R::OpenSkinPanel},
                                                        {"setbtn", R::OpenSettingsAtButton}};
    for (const auto& [identity, route] : identities) {
        const auto hit = FindRoute(K::Click, "anything", identity);
        ASSERT_TRUE(hit.has_value()) << identity;
        EXPECT_EQ(hit->route, route);
    }
    // Rows before the identity rows still win: the close button named
    // "closebtn" is the close button whatever it is.
    EXPECT_EQ(FindRoute(K::Click, "closebtn", "minbtn")->route, R::CloseToTray);
}

TEST(DispatchRoutes, CaseRulesAndPrefixSplitting) {
    EXPECT_EQ(FindRoute(K::Click, "CloseBtn")->route, R::CloseToTray);
    EXPECT_EQ(FindRoute(K::Click, "DEFAULT_BTN")->route, R::RestoreDeviceDefaults);
    EXPECT_FALSE(FindRoute(K::Click, "Profile_fun_spread_btn").has_value());
    EXPECT_FALSE(FindRoute(K::Click, "macro_inset_moveLeftkey_btn").has_value());
    EXPECT_EQ(FindRoute(K::Click, "KEY_7")->route, R::SelectKey);
    // key_ and key_x are key 0; a name without an underscore has no prefix.
    EXPECT_EQ(FindRoute(K::Click, "key_")->index, 0);
    EXPECT_EQ(FindRoute(K::Click, "key_x")->index, 0);
    EXPECT_FALSE(FindRoute(K::Click, "key12").has_value());
    // The prefix is the part up to the last underscore: these are not key_ n.
    EXPECT_EQ(FindRoute(K::Click, "key_butt_prosave")->route, R::KeySaveToProfile);
    EXPECT_FALSE(FindRoute(K::Click, "key_butt_other").has_value());
    EXPECT_EQ(FindRoute(K::Click, "dpi_color_option_2")->route, R::DpiColour);
    // The dragged slider of the tavik page is not a plain DPI slider.
    EXPECT_EQ(FindRoute(K::MoveValueChanged, "tavik_DPI_slider_1")->route, R::DpiSliderToEdit);
    EXPECT_FALSE(FindRoute(K::ValueChanged, "tavik_DPI_slider_1").has_value());
    // Names that belong to another notification type are not routed.
    EXPECT_FALSE(FindRoute(K::Click, "deng_light_slider").has_value());
}

TEST(DispatchRoutes, IndicesOutsideEachOperationsBoundsAreRefused) {
    auto accepted = [](NotifyKind k, const char* name, int keys = 170) {
        const auto hit = FindRoute(k, name);
        return hit.has_value() && pages::IndexAccepted(*hit, keys);
    };
    EXPECT_TRUE(accepted(K::Click, "key_169"));
    EXPECT_FALSE(accepted(K::Click, "key_170"));
    EXPECT_FALSE(accepted(K::Click, "key_11", 11));
    EXPECT_FALSE(accepted(K::Click, "key_0", 0)) << "no current device: no keys";
    EXPECT_FALSE(accepted(K::Click, "key_-1"));
    EXPECT_FALSE(accepted(K::Click, "key_99999999999"));
    EXPECT_TRUE(accepted(K::Click, "DPI_color_option_6"));
    EXPECT_FALSE(accepted(K::Click, "DPI_color_option_7"));
    EXPECT_FALSE(accepted(K::MoveValueChanged, "tavik_DPI_slider_7"));
    EXPECT_FALSE(accepted(K::KillFocus, "DPI_edit_-3"));
    EXPECT_TRUE(accepted(K::ValueChanged, "6533_eq_hz_slider_9"));
    EXPECT_FALSE(accepted(K::ValueChanged, "6533_eq_hz_slider_10"));
    EXPECT_TRUE(accepted(K::Click, "windowdeviceset_1"));
    EXPECT_FALSE(accepted(K::Click, "windowdeviceset_2"));
    EXPECT_FALSE(accepted(K::SelectChanged, "repeat_delay_check_4"));
    EXPECT_FALSE(accepted(K::SelectChanged, "key_ComBox_check_5"));
    EXPECT_FALSE(accepted(K::Click, "color_option_13"));
    EXPECT_TRUE(accepted(K::SelectChanged, "mouse_device_seting_option_40"));
    EXPECT_FALSE(accepted(K::SelectChanged, "mouse_device_seting_option_-1"));
}

TEST(DispatchRoutes, TypesAndTheirDebugLine) {
    EXPECT_EQ(pages::KindOfNotification("click"), K::Click);
    EXPECT_EQ(pages::KindOfNotification("click_select_end"), K::ClickSelectEnd);
    EXPECT_EQ(pages::KindOfNotification("keypaint"), K::KeyPaint);
    for (const char* t : {"msenter", "msleave", "itemclick", "textchanged"})
        EXPECT_EQ(pages::KindOfNotification(t), K::NoAction) << t;
    EXPECT_EQ(pages::KindOfNotification("click_wpremove"), K::NoActionNoDefault);
    EXPECT_EQ(pages::KindOfNotification("click_wpedit"), K::NoActionNoDefault);
    EXPECT_EQ(pages::KindOfNotification("dbclick"), K::Other);
    EXPECT_EQ(pages::KindOfNotification("Click"), K::Other) << "types are exact";
    EXPECT_TRUE(pages::RoutesOf(K::NoAction).empty());
    EXPECT_TRUE(pages::RoutesOf(K::Other).empty());
    EXPECT_FALSE(pages::WritesDebugLine(K::Timer));
    EXPECT_TRUE(pages::WritesDebugLine(K::NoAction));
    EXPECT_TRUE(pages::WritesDebugLine(K::Other));
}

TEST(DispatchRoutes, OnlyExclusiveOptionsWaitForTheirMark) {
    EXPECT_TRUE(pages::ActsOnlyWhenMarked(R::PollingRate));
    EXPECT_TRUE(pages::ActsOnlyWhenMarked(R::FunctionTab));
    EXPECT_TRUE(pages::ActsOnlyWhenMarked(R::DeviceBarSelected));
    // Check boxes act on both states.
    EXPECT_FALSE(pages::ActsOnlyWhenMarked(R::WinLockFlag));
    EXPECT_FALSE(pages::ActsOnlyWhenMarked(R::DpiEnable));
    EXPECT_FALSE(pages::ActsOnlyWhenMarked(R::KeyModifier));
    EXPECT_FALSE(pages::NoPage().Handle(pages::RouteEvent{}));
}
