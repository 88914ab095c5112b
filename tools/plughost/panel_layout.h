// Where each page goes in a panel picture, the same for every painter: rollups top to
// bottom, each at its own width under a title bar, and a top-level page (the floater) as
// its window, with its frame and caption, a gap below the rollups.
// Threads: user-interface thread only.
#pragma once
#include <algorithm>
#include <vector>

#include "panel_command.h"
#include "panel_controls.h"

namespace panel_view {

inline constexpr int kTitleHeight = 16;
inline constexpr int kCaptionHeight = 18;
inline constexpr int kWindowBorder = 3;
inline constexpr int kWindowGap = 8;

inline bool IsWindowPage(const Page& p) { return (StyleOf(p.dialog) & WS_CAPTION) == WS_CAPTION; }

inline RECT ClientOf(const Page& p) {
    RECT r{};
    GetClientRect(p.dialog, &r);
    return r;
}

struct PagePlace {
    int left = 0;  // the client area's top left corner in the picture
    int top = 0;
    RECT client{};
};

struct PictureLayout {
    int width = 0;
    int height = 0;
    std::vector<PagePlace> places;  // one per page, in order
};

inline PictureLayout LayOut(const std::vector<Page>& pages) {
    PictureLayout layout;
    int y = 0;
    for (const Page& p : pages) {
        PagePlace place;
        place.client = ClientOf(p);
        if (IsWindowPage(p)) {
            place.left = kWindowBorder;
            place.top = y + kWindowGap + kWindowBorder + kCaptionHeight;
            y = place.top + place.client.bottom + kWindowBorder;
            layout.width = std::max<int>(layout.width, place.client.right + 2 * kWindowBorder);
        } else {
            place.top = y + kTitleHeight;
            y = place.top + place.client.bottom + 2;
            layout.width = std::max<int>(layout.width, place.client.right);
        }
        layout.places.push_back(place);
    }
    layout.height = y;
    return layout;
}

}  // namespace panel_view
