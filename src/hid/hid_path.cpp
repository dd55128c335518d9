/*
 * Builds and takes apart HID interface paths of the form node#vid_XXXX&pid_XXXX[&mi_XX][&colXX].
 * MakeCollectionPath writes one, HexAfterMarker reads a hex field back out, and PathNode and
 * SamePathIgnoringCase compare paths by node or by whole text.
 */
#include "hid/hid_path.h"

#include <cctype>
#include <cstdio>

#include "platform/text.h"

namespace hid {

// For example, node "n", vendor 0x1a2b, product 0x00c4, interface 1 and collection 0 of 2 give
// "n#vid_1a2b&pid_00c4&mi_01&col01". A negative interface number drops the mi part, a single
// collection drops col, and col is one-based while collectionIndex is zero-based.
std::string MakeCollectionPath(std::string_view node, uint16_t vendorId, uint16_t productId,
                               int interfaceNumber, size_t collectionIndex,
                               size_t collectionCount) {
    char tail[64];
    int n = std::snprintf(tail, sizeof tail, "#vid_%04x&pid_%04x", vendorId, productId);
    std::string path(node);
    path.append(tail, static_cast<size_t>(n));
    if (interfaceNumber >= 0) {
        n = std::snprintf(tail, sizeof tail, "&mi_%02x", static_cast<unsigned>(interfaceNumber));
        path.append(tail, static_cast<size_t>(n));
    }
    if (collectionCount > 1) {
        n = std::snprintf(tail, sizeof tail, "&col%02zx", collectionIndex + 1);
        path.append(tail, static_cast<size_t>(n));
    }
    return path;
}

// Only the first case-insensitive occurrence of the marker counts. After it, blanks and an
// optional 0x are skipped and at most 8 hex digits are read, so "VID_046D&" with "vid_" gives
// 0x46d; a marker followed by no digit gives 0.
uint32_t HexAfterMarker(std::string_view path, std::string_view marker) {
    if (marker.empty() || marker.size() > path.size()) {
        return 0;
    }
    for (size_t i = 0; i + marker.size() <= path.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < marker.size(); ++k) {
            if (platform::LowerAscii(path[i + k]) != platform::LowerAscii(marker[k])) {
                match = false;
                break;
            }
        }
        if (!match) {
            continue;
        }
        size_t p = i + marker.size();
        while (p < path.size() && std::isspace(static_cast<unsigned char>(path[p]))) {
            ++p;
        }
        if (p + 1 < path.size() && path[p] == '0' && platform::LowerAscii(path[p + 1]) == 'x' &&
            p + 2 < path.size() && platform::HexDigitValue(path[p + 2]) >= 0) {
            p += 2;
        }
        uint32_t value = 0;
        for (int digits = 0; p < path.size() && digits < 8; ++p, ++digits) {
            const int d = platform::HexDigitValue(path[p]);
            if (d < 0) {
                break;
            }
            value = value << 4 | static_cast<uint32_t>(d);
        }
        return value;
    }
    return 0;
}

// The text before the first '#', or the whole path when it has none.
std::string_view PathNode(std::string_view path) {
    const size_t hash = path.find('#');
    return hash == std::string_view::npos ? path : path.substr(0, hash);
}

bool SamePathIgnoringCase(std::string_view a, std::string_view b) {
    return platform::EqualsNoCase(a, b);
}

}  // namespace hid
