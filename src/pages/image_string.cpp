/*
 * Turns a skin's image text into drawing instructions. ParseImageString reads either a bare file
 * name or a run of quoted key='value' pairs into an ImageString, with Apply filling one field per
 * key. LayoutImage then turns that result into pieces, each a rectangle of the picture and the
 * rectangle of the control it is drawn to. The source is clamped to the picture, the destination
 * is narrowed by dest scaled to the dpi, and corners split both into a grid of up to nine cells.
 */
#include "pages/image_string.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "pages/control_name.h"
#include "platform/text.h"

namespace pages {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";

bool IsBlank(char c) {
    return kBlanks.find(c) != std::string_view::npos;
}

std::string_view Trim(std::string_view s) {
    return platform::Trim(s, kBlanks);
}

// "l,t,r,b"; missing numbers are 0, each read like atoi.
IntRect ParseRect(std::string_view v) {
    // Example: "1,2" sets the first part to 1, the second to 2, and then meets no comma, so it
    // stops and gives {1,2,0,0}.
    int parts[4] = {0, 0, 0, 0};
    for (int& part : parts) {
        const size_t comma = v.find(',');
        part = LeadingNumber(v.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        v.remove_prefix(comma + 1);
    }
    return {parts[0], parts[1], parts[2], parts[3]};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // The -1 also covers letters past the base: in decimal 'a' gives 10, which is not below 10, so
    // ParseColour stops there too.
    return -1;
}

// "#AARRGGBB" or "0x..." as hex, else decimal; stops at 32 bits.
uint32_t ParseColour(std::string_view v) {
    v = Trim(v);
    int base = 10;
    if (!v.empty() && v.front() == '#') {
        v.remove_prefix(1);
        base = 16;
    } else if (v.size() >= 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        v.remove_prefix(2);
        base = 16;
    }
    // The 64-bit sum is checked after each digit, so it is at most UINT32_MAX before the next step
    // and the next multiplication cannot overflow. "#1FFFFFFFF" gives UINT32_MAX, and "0x" with no
    // digits gives 0.
    uint64_t value = 0;
    for (char c : v) {
        const int d = HexDigit(c);
        if (d < 0 || d >= base)
            break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return static_cast<uint32_t>(value);
}

bool IsTrue(std::string_view v) {
    return EqualsIgnoringCase(Trim(v), "true");
}

void Apply(ImageString& out, std::string_view key, std::string_view value) {
    // Keys are compared without case, and a key given again overrides the earlier value. "file"
    // clears fromResource, so a "file" after a "res" replaces it, while a "res" after a "file" is
    // ignored.
    if (EqualsIgnoringCase(key, "file")) {
        out.file = std::string(value);
        out.fromResource = false;
    } else if (EqualsIgnoringCase(key, "res")) {
        // A file given as well keeps priority, wherever it stands.
        if (out.file.empty() || out.fromResource) {
            out.file = std::string(value);
            out.fromResource = true;
        }
    } else if (EqualsIgnoringCase(key, "restype")) {
        out.resType = std::string(value);
    } else if (EqualsIgnoringCase(key, "dest")) {
        out.dest = ParseRect(value);
        out.hasDest = true;
    } else if (EqualsIgnoringCase(key, "source")) {
        out.source = ParseRect(value);
    } else if (EqualsIgnoringCase(key, "corner")) {
        out.corner = ParseRect(value);
    } else if (EqualsIgnoringCase(key, "mask")) {
        out.mask = ParseColour(value);
        out.hasMask = true;
    } else if (EqualsIgnoringCase(key, "fade")) {
        // Out-of-range numbers are pinned: "300" becomes 255 and "-5" becomes 0.
        out.fade = std::clamp(LeadingNumber(value), 0, 255);
    } else if (EqualsIgnoringCase(key, "hole")) {
        out.hole = IsTrue(value);
    } else if (EqualsIgnoringCase(key, "xtiled")) {
        out.xTiled = IsTrue(value);
    } else if (EqualsIgnoringCase(key, "ytiled")) {
        out.yTiled = IsTrue(value);
    } else if (EqualsIgnoringCase(key, "hsl")) {
        out.hsl = IsTrue(value);
    }
    // Unknown keys are skipped so that newer skins still draw.
}

int Saturate(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

int ScaleToDpi(int v, int dpi) {
    const int64_t p = static_cast<int64_t>(v) * dpi;
    // Round half away from zero so that -x scales like x.
    const int64_t q = p >= 0 ? (p + 48) / 96 : -((-p + 48) / 96);
    return Saturate(q);
}

ImageString ParseImageString(std::string_view text) {
    ImageString out;
    text = Trim(text);
    // Text with no '=' is a plain file name and keeps the defaults for all other fields; empty
    // text gives an empty file.
    if (text.find('=') == std::string_view::npos) {
        out.file = std::string(text);
        return out;
    }
    size_t pos = 0;
    // Each pass reads blanks, then a key up to '=' or a blank, then '=', then a value in ' or " up
    // to the next same quote, with no escapes. Any break in that shape clears wellFormed and
    // stops, keeping the keys already applied.
    while (true) {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        const size_t keyStart = pos;
        while (pos < text.size() && text[pos] != '=' && !IsBlank(text[pos]))
            ++pos;
        const std::string_view key = text.substr(keyStart, pos - keyStart);
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos >= text.size() || text[pos] != '=') {
            out.wellFormed = false;
            break;
        }
        ++pos;
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos >= text.size() || (text[pos] != '\'' && text[pos] != '"')) {
            out.wellFormed = false;
            break;
        }
        const char quote = text[pos++];
        const size_t close = text.find(quote, pos);
        if (close == std::string_view::npos) {
            out.wellFormed = false;
            break;
        }
        // A text starting with "=" gives an empty key, which Apply ignores like any unknown key.
        Apply(out, key, text.substr(pos, close - pos));
        pos = close + 1;
    }
    return out;
}

std::vector<ImagePiece> LayoutImage(const ImageString& parsed, const IntRect& control,
                                    int pictureWidth, int pictureHeight, int dpi) {
    std::vector<ImagePiece> pieces;
    // A missing picture or a zero dpi yields no pieces rather than a division or an empty grid.
    if (pictureWidth <= 0 || pictureHeight <= 0 || dpi <= 0)
        return pieces;

    // An all-zero source means the whole picture. Example: source {-5,0,200,50} on a 100x100
    // picture becomes {0,0,100,50}.
    IntRect src =
        parsed.source.IsZero() ? IntRect{0, 0, pictureWidth, pictureHeight} : parsed.source;
    src.left = std::max(src.left, 0);
    src.top = std::max(src.top, 0);
    src.right = std::min(src.right, pictureWidth);
    src.bottom = std::min(src.bottom, pictureHeight);
    if (src.IsEmpty())
        return pieces;

    IntRect dst = control;
    if (parsed.hasDest) {
        // Dest edges are offsets, not sizes: left and right are measured from the control's left,
        // top and bottom from its top. At 96 dpi, control {10,10,110,60} with dest {4,4,50,20}
        // gives {14,14,60,30}.
        const auto offset = [dpi](int base, int v) {
            return Saturate(static_cast<int64_t>(base) + ScaleToDpi(v, dpi));
        };
        // Dest narrows the control; it never draws outside it.
        dst = {std::max(control.left, offset(control.left, parsed.dest.left)),
               std::max(control.top, offset(control.top, parsed.dest.top)),
               std::min(control.right, offset(control.left, parsed.dest.right)),
               std::min(control.bottom, offset(control.top, parsed.dest.bottom))};
    }
    if (dst.IsEmpty())
        return pieces;

    // The second corner gets only the room left by the first, so opposite corners never overlap:
    // a=30, b=30, room=40 gives 30 and 10.
    const auto fit = [](int a, int b, int room, int& outA, int& outB) {
        outA = std::clamp(a, 0, room);
        outB = std::clamp(b, 0, room - outA);
    };
    int sl = 0, sr = 0, st = 0, sb = 0;
    fit(parsed.corner.left, parsed.corner.right, src.Width(), sl, sr);
    fit(parsed.corner.top, parsed.corner.bottom, src.Height(), st, sb);
    int dl = 0, dr = 0, dt = 0, db = 0;
    // The destination corners come from the already clamped source corners, scaled to dpi, then
    // fitted again to the destination's size.
    fit(ScaleToDpi(sl, dpi), ScaleToDpi(sr, dpi), dst.Width(), dl, dr);
    fit(ScaleToDpi(st, dpi), ScaleToDpi(sb, dpi), dst.Height(), dt, db);

    // Without corners the whole source stretches, or tiles, into the destination as one piece.
    if (sl == 0 && sr == 0 && st == 0 && sb == 0) {
        pieces.push_back({src, dst, parsed.xTiled, parsed.yTiled});
        return pieces;
    }
    // The four grid lines per axis bound three columns and three rows. Only the centre cell may
    // tile, a hole drops it, and cells of zero size, such as an unset corner, are skipped.
    const int sx[4] = {src.left, src.left + sl, src.right - sr, src.right};
    const int sy[4] = {src.top, src.top + st, src.bottom - sb, src.bottom};
    const int dx[4] = {dst.left, dst.left + dl, dst.right - dr, dst.right};
    const int dy[4] = {dst.top, dst.top + dt, dst.bottom - db, dst.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const bool centre = row == 1 && col == 1;
            if (centre && parsed.hole)
                continue;
            ImagePiece piece{{sx[col], sy[row], sx[col + 1], sy[row + 1]},
                             {dx[col], dy[row], dx[col + 1], dy[row + 1]},
                             centre && parsed.xTiled,
                             centre && parsed.yTiled};
            if (piece.source.IsEmpty() || piece.dest.IsEmpty())
                continue;
            pieces.push_back(piece);
        }
    }
    return pieces;
}

}  // namespace pages
