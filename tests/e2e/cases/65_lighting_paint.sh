# shellcheck shell=bash
# Drags on the lighting page: a palette drag reaches the keyboard and the
# profile file at a bounded pace and ends with its last colour; in "Custom
# keys" a drag across keys paints them in the picture, the profile's custom
# group and the keyboard's colour table.

# Counts the replacements of file $1 (each write is a rename, so a new
# inode) until file $2 appears; prints the count.
_count_writes() {
    python3 - "$1" "$2" <<'PY'
import os, sys, time
path, stop = sys.argv[1], sys.argv[2]
def inode():
    try:
        return os.stat(path).st_ino
    except OSError:
        return None
last, writes = inode(), 0
open(stop + ".ready", "w").close()
while not os.path.exists(stop):
    now = inode()
    if now is not None and now != last:
        writes += 1
        last = now
    time.sleep(0.002)
print(writes)
PY
}

# Member $2 of the keyboard's LightInfo in profile file $1 (the custom
# groups hold members of the same names).
_profile_light() {
    python3 - "$1" "$2" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
print(doc["Device"][0]["LightInfo"][sys.argv[2]])
PY
}

_record_is_edits() {
    [ "$(sim_byte keyboard settings 6)" = "$(drv_text deng_edit_R)" ] &&
        [ "$(sim_byte keyboard settings 7)" = "$(drv_text deng_edit_G)" ] &&
        [ "$(sim_byte keyboard settings 8)" = "$(drv_text deng_edit_B)" ]
}

case_lighting_palette_drag_paces_file_writes_and_sends() {
    open_tab deng_Op_tab light_combo_modeSelect || fail "the lighting page is not shown"
    pick_light_mode 5 || fail "mode 5 not selected"
    local file x y w h
    file=$(keyboard_profile_file) || fail "no profile file"
    read -r x y w h < <(drv_geometry deng_Color_Pallet) || fail "no palette"
    sleep 1
    rm -f "$E2E_STATE/stop_count" "$E2E_STATE/stop_count.ready"
    _count_writes "$file" "$E2E_STATE/stop_count" >"$E2E_STATE/writes" &
    local counter=$!
    wait_until 20 test -f "$E2E_STATE/stop_count.ready" || fail "the write counter did not start"
    log_mark
    local start end i
    # One xdotool for the whole drag: 40 moves 20 ms apart, as a hand gives.
    local -a steps=(mousemove --sync "$((x + 6))" "$((y + 6))" mousedown 1)
    for ((i = 1; i <= 40; i++)); do
        steps+=(sleep 0.02 mousemove "$((x + 6 + i * w * 7 / 400))" "$((y + 6 + i * h * 8 / 400))")
    done
    steps+=(sleep 0.05 mouseup 1)
    start=$(date +%s%N)
    xdotool "${steps[@]}"
    end=$(date +%s%N)
    sleep 1
    touch "$E2E_STATE/stop_count"
    wait "$counter"
    local writes sends saves ms
    writes=$(cat "$E2E_STATE/writes")
    ms=$(((end - start) / 1000000))
    sends=$(tail -c +"$(($(cat "$E2E_STATE/logmark") + 1))" "$E2E_LOG" | grep -c 'light change sent' || true)
    saves=$(tail -c +"$(($(cat "$E2E_STATE/logmark") + 1))" "$E2E_LOG" | grep -c 'light change saved' || true)
    note "40-step palette drag in ${ms} ms: $writes file writes ($saves paced saves), $sends sends"
    [ "$writes" -ge 1 ] || fail "the profile file was never written"
    [ "$writes" -le 10 ] || fail "$writes file writes in one drag"
    [ "$sends" -le 41 ] || fail "$sends sends in one drag"
    # The last colour (the edits show it) reached the keyboard and the file.
    wait_until 5 _record_is_edits ||
        fail "record $(sim_byte keyboard settings 6),$(sim_byte keyboard settings 7),$(sim_byte keyboard settings 8) vs edits $(drv_text deng_edit_R),$(drv_text deng_edit_G),$(drv_text deng_edit_B)"
    [ "$(_profile_light "$file" Red)" = "$(drv_text deng_edit_R)" ] &&
        [ "$(_profile_light "$file" Green)" = "$(drv_text deng_edit_G)" ] &&
        [ "$(_profile_light "$file" Blue)" = "$(drv_text deng_edit_B)" ] ||
        fail "the profile file holds $(_profile_light "$file" Red),$(_profile_light "$file" Green),$(_profile_light "$file" Blue)"
}

_tint_of() {
    json_get "$(drv_state "$1")" tint | tr -d '"'
}

_keys_blue() {
    local k
    for k in 43 44 45 46; do
        [ "$(_tint_of "light_$k")" = "#0000ff" ] || return 1
    done
}

# Colours of keys 43..46 of custom group $2 in profile file $1, one a line.
_group_colours() {
    python3 - "$1" "$2" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
group = doc["Device"][0]["CustomLightMode"]["LightColorInfo"][int(sys.argv[2])]
for k in (42, 43, 44, 45, 46, 47):
    c = group[k]
    print(k, c["Red"], c["Green"], c["Blue"])
PY
}

# The nibbles of a colour table that are not 0 ("slot count" lines).
_table_slots() {
    sim_region keyboard "colourtable$1" | tr ' ' '\n' | while read -r byte; do
        [ -n "$byte" ] || continue
        echo $((16#$byte & 15))
        echo $((16#$byte >> 4))
    done | grep -v '^0$' | sort | uniq -c | awk '{print $2, $1}'
}

case_lighting_custom_keys_drag_paints_q_w_e_r_blue() {
    open_tab deng_Op_tab light_combo_modeSelect || fail "the lighting page is not shown"
    pick_light_mode 19 || fail "mode 19 not selected"
    wait_until 5 drv_visible light_combo_custommodeSelect || fail "no custom group list"
    wait_until 5 drv_visible light_custom_hint || fail "no hint"
    note "hint: $(drv_text light_custom_hint)"
    local group
    group=$(json_get "$(drv_state light_combo_custommodeSelect)" selected)
    [ "$(json_get "$(drv_state light_combo_custommodeSelect)" count)" = 30 ] ||
        fail "the group list holds $(json_get "$(drv_state light_combo_custommodeSelect)" count)"
    [ "$group" -ge 0 ] 2>/dev/null || fail "no group selected ($group)"
    local k
    for k in 43 44 45 46; do note "key_$k is $(drv_text "key_$k")"; done
    [ "$(drv_text key_43)$(drv_text key_44)$(drv_text key_45)$(drv_text key_46)" = QWER ] ||
        fail "keys 43..46 are not Q W E R"
    click color_option_8
    wait_until 5 test "$(drv_text deng_edit_B)" = 255 || fail "blue not picked"
    [ "$(drv_text deng_edit_R)$(drv_text deng_edit_G)" = 00 ] || fail "the colour is not blue"
    local qx qy rx ry i
    read -r qx qy < <(drv_center key_43) || fail "no key_43"
    read -r rx ry < <(drv_center key_46) || fail "no key_46"
    local -a steps=(mousemove --sync "$qx" "$qy" mousedown 1)
    for ((i = 1; i <= 12; i++)); do
        steps+=(sleep 0.03 mousemove "$((qx + (rx - qx) * i / 12))" "$((qy + (ry - qy) * i / 12))")
    done
    steps+=(sleep 0.05 mouseup 1)
    xdotool "${steps[@]}"
    wait_until 5 _keys_blue || fail "the picture shows $(_tint_of light_43) $(_tint_of light_44) $(_tint_of light_45) $(_tint_of light_46)"
    [ "$(_tint_of light_42)" != "#0000ff" ] && [ "$(_tint_of light_47)" != "#0000ff" ] ||
        fail "a key beside the drag turned blue"
    sleep 0.3
    screenshot "$E2E_SHOTS/custom_keys_qwer.png"
    local file colours
    file=$(keyboard_profile_file) || fail "no profile file"
    colours=$(_group_colours "$file" "$group") || fail "no custom group $group in the profile"
    note "profile group $group: $(printf '%s' "$colours" | tr '\n' ';')"
    for k in 43 44 45 46; do
        printf '%s\n' "$colours" | grep -x "$k 0 0 255" >/dev/null || fail "key $k not blue in the profile"
    done
    printf '%s\n' "$colours" | grep -x "42 0 0 255" >/dev/null && fail "key 42 blue in the profile"
    # Blue is slot 9 of the keyboard's palette: four LEDs hold it, no other.
    local slots
    slots=$(_table_slots "$group")
    note "colour table $group: $slots"
    [ "$slots" = "9 4" ] || fail "colour table $group holds '$slots'"
}
