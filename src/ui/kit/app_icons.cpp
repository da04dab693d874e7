/*
 * Builds the app's vector icons from SVG templates whose colours are color_* placeholder tokens,
 * and the two widgets that show them. An AppIcons icon method goes through assemble, which first
 * thickens strokes when asked and then replaces tokens with rgba() texts made from the caller's
 * colours, giving an IconSvg of text, size and optional key or tint. IconView hands that text to
 * QSvgRenderer after toRendererColors rewrites it into hex plus opacity attributes, or draws a
 * line of text instead, and can repaint everything in one colour. StyledIconBadge paints a
 * bevelled disc and centres a white-masked IconView on it; the styled* methods pair fixed colours
 * with icons this way.
 */
#include "ui/kit/app_icons.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "ui/kit/style_helpers.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// The templates. Colours are placeholder tokens filled per call; opacities that are part of a
// drawing sit on the shapes themselves (never on groups, whose opacity the colour rewrite could
// not combine with a shape's colour alpha).

constexpr const char* kNetwork =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 22 22" fill="none">
<line x1="5.6" y1="5.6" x2="9" y2="9" stroke="color_muted" stroke-width="1.3" stroke-linecap="round"/>
<line x1="16.4" y1="5.6" x2="13" y2="9" stroke="color_muted" stroke-width="1.3" stroke-linecap="round"/>
<line x1="5.6" y1="16.4" x2="9" y2="13" stroke="color_muted" stroke-width="1.3" stroke-linecap="round"/>
<line x1="16.4" y1="16.4" x2="13" y2="13" stroke="color_muted" stroke-width="1.3" stroke-linecap="round"/>
<circle cx="4.2" cy="4.2" r="2" stroke="color_mid" stroke-width="1.4"/>
<circle cx="17.8" cy="4.2" r="2" stroke="color_mid" stroke-width="1.4"/>
<circle cx="4.2" cy="17.8" r="2" stroke="color_mid" stroke-width="1.4"/>
<circle cx="17.8" cy="17.8" r="2" stroke="color_mid" stroke-width="1.4"/>
<circle cx="11" cy="11" r="3.4" fill="color_main"/>
</svg>)svg";

// Three-by-three grid of rounded cells alternating color_main and color_muted, except the last
// cell, which breaks the alternation and is also muted.
constexpr const char* kClassic =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 22 22" fill="none">
<rect x="2" y="2" width="5" height="5" rx="1.2" fill="color_main"/>
<rect x="8.5" y="2" width="5" height="5" rx="1.2" fill="color_muted"/>
<rect x="15" y="2" width="5" height="5" rx="1.2" fill="color_main"/>
<rect x="2" y="8.5" width="5" height="5" rx="1.2" fill="color_muted"/>
<rect x="8.5" y="8.5" width="5" height="5" rx="1.2" fill="color_main"/>
<rect x="15" y="8.5" width="5" height="5" rx="1.2" fill="color_muted"/>
<rect x="2" y="15" width="5" height="5" rx="1.2" fill="color_main"/>
<rect x="8.5" y="15" width="5" height="5" rx="1.2" fill="color_muted"/>
<rect x="15" y="15" width="5" height="5" rx="1.2" fill="color_muted"/>
</svg>)svg";

constexpr const char* kSearch =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<circle cx="10.5" cy="10.5" r="6.5" stroke="color_main" stroke-width="2"/>
<line x1="15.3" y1="15.3" x2="20.5" y2="20.5" stroke="color_main" stroke-width="2" stroke-linecap="round"/>
</svg>)svg";

constexpr const char* kLock =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<rect x="5" y="11" width="14" height="10" rx="2" stroke="color_main" stroke-width="2"/>
<path d="M8 11V7.5a4 4 0 0 1 8 0V11" stroke="color_main" stroke-width="2" stroke-linecap="round"/>
</svg>)svg";

constexpr const char* kCheck =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<polyline points="4.5,12.5 9.5,17.5 19.5,6.5" stroke="color_main" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

constexpr const char* kWait =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<circle cx="12" cy="12" r="9" stroke="color_main" stroke-width="2"/>
<polyline points="12,7 12,12 15.5,14" stroke="color_main" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

// Unlike the simpler templates, this one carries its own stroke-opacity and fill-opacity values;
// thickenStrokes raises them halfway towards 1 when a stroke scale other than 1 is given, and
// toRendererColors later multiplies them by the alpha of the filled-in colour.
constexpr const char* kPhone =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 44 44" fill="none">
<rect x="9" y="4" width="20" height="36" rx="4" stroke="color_main" stroke-width="2"/>
<rect x="11.5" y="8" width="15" height="24" rx="1" fill="color_main" fill-opacity="0.1"/>
<path d="M16.5 8V32M21.5 8V32M11.5 14H26.5M11.5 20H26.5M11.5 26H26.5" stroke="color_main" stroke-opacity="0.3" stroke-width="0.7"/>
<path d="M19 14.5a2.2 2.2 0 1 1 0 0.01ZM15.5 25.5c0-3 1.6-4.8 3.5-4.8s3.5 1.8 3.5 4.8Z" fill="color_main" fill-opacity="0.8"/>
<circle cx="19" cy="36" r="1.6" stroke="color_main" stroke-opacity="0.5" stroke-width="1.2"/>
<circle cx="34" cy="11" r="7" stroke="color_main" stroke-opacity="0.6" stroke-width="1.6"/>
<path d="M30.5 11H37.5M34.8 8.3L37.5 11L34.8 13.7" stroke="color_main" stroke-opacity="0.9" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

constexpr const char* kMonitor =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 44 44" fill="none">
<rect x="3" y="6" width="32" height="23" rx="3" stroke="color_main" stroke-width="2"/>
<path d="M16 29L14.5 36M22 29L23.5 36M11 36H27" stroke="color_main" stroke-opacity="0.7" stroke-width="2" stroke-linecap="round"/>
<rect x="5.5" y="8.5" width="27" height="18" rx="1" fill="color_main" fill-opacity="0.12"/>
<path d="M12.25 8.5V26.5M19 8.5V26.5M25.75 8.5V26.5M5.5 14.5H32.5M5.5 20.5H32.5" stroke="color_main" stroke-opacity="0.35" stroke-width="0.7"/>
<path d="M19 11.8a2.2 2.2 0 1 1 0 0.01ZM15.5 23c0-3 1.6-4.8 3.5-4.8s3.5 1.8 3.5 4.8Z" fill="color_main" fill-opacity="0.8"/>
<circle cx="35" cy="34" r="7" stroke="color_main" stroke-opacity="0.6" stroke-width="1.6"/>
<path d="M31.5 36.5L31 31.3L33.3 33.2L35 30.5L36.7 33.2L39 31.3L38.5 36.5Z" fill="color_main" fill-opacity="0.9"/>
</svg>)svg";

constexpr const char* kSavedGames =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 28 28" fill="none">
<path d="M5 4.5H16a2 2 0 0 1 2 2V12M13 23H7a2 2 0 0 1-2-2Z" stroke="color_main" stroke-opacity="0.85" stroke-width="1.6" stroke-linejoin="round"/>
<line x1="8.5" y1="4.5" x2="8.5" y2="23" stroke="color_main" stroke-opacity="0.6" stroke-width="1.4"/>
<path d="M11 9H15M11 12H14.5M11 15H13" stroke="color_main" stroke-opacity="0.5" stroke-width="1.3" stroke-linecap="round"/>
<circle cx="19.5" cy="19" r="5.5" stroke="color_main" stroke-opacity="0.8" stroke-width="1.5"/>
<path d="M19.5 15.6L20.5 17.8L22.8 18L21 19.5L21.6 21.8L19.5 20.6L17.4 21.8L18 19.5L16.2 18L18.5 17.8Z" fill="color_main" fill-opacity="0.85"/>
</svg>)svg";

// Five tokens for one drawing, so savedGameDelete can give the fill, outline, handle, divider
// lines and ground line different alphas of the same colour.
constexpr const char* kSavedGameDelete =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 38 38" fill="none">
<path d="M11.5 11.5L13.4 28.5H24.6L26.5 11.5Z" fill="color_fill" stroke="color_main" stroke-width="1.8" stroke-linejoin="round"/>
<path d="M16.5 15V25M21.5 15V25" stroke="color_divider" stroke-width="1.5" stroke-linecap="round"/>
<path d="M15.5 11V8.5H22.5V11" stroke="color_handle" stroke-width="1.6" stroke-linejoin="round"/>
<line x1="9" y1="11.5" x2="29" y2="11.5" stroke="color_main" stroke-width="2" stroke-linecap="round"/>
<line x1="8" y1="32.5" x2="30" y2="32.5" stroke="color_ground" stroke-width="1.5" stroke-linecap="round"/>
</svg>)svg";

// The pencil's body, point, tip and the line across the body all use rotate(40 19 18), turning
// together about (19, 18); only the ground line stays horizontal.
constexpr const char* kSavedGameEdit =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 38 38" fill="none">
<rect x="16" y="4" width="6" height="19" rx="1" transform="rotate(40 19 18)" fill="color_fill" stroke="color_main" stroke-width="1.6"/>
<path d="M16 23L19 30L22 23Z" transform="rotate(40 19 18)" fill="color_fill_soft" stroke="color_main" stroke-width="1.6" stroke-linejoin="round"/>
<path d="M18.1 28L19 30L19.9 28Z" transform="rotate(40 19 18)" fill="color_main"/>
<line x1="16" y1="8" x2="22" y2="8" transform="rotate(40 19 18)" stroke="color_divider" stroke-width="1.4"/>
<line x1="7" y1="33" x2="31" y2="33" stroke="color_ground" stroke-width="1.5" stroke-linecap="round"/>
</svg>)svg";

constexpr const char* kShareGame =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36" fill="none">
<circle cx="18" cy="8.5" r="4" stroke="color_main" stroke-width="1.7"/>
<path d="M10.5 20a7.5 6 0 0 1 15 0" stroke="color_main" stroke-width="1.7" stroke-linecap="round"/>
<path d="M10.2 28.6L15.8 26.4M20.2 26.4L25.8 28.6" stroke="color_link" stroke-width="1.5" stroke-linecap="round"/>
<circle cx="8" cy="29.5" r="2.5" stroke="color_link" stroke-width="1.5"/>
<circle cx="18" cy="25.5" r="2.5" stroke="color_link" stroke-width="1.5"/>
<circle cx="28" cy="29.5" r="2.5" stroke="color_link" stroke-width="1.5"/>
</svg>)svg";

constexpr const char* kContributors =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20" fill="none">
<circle cx="13.3" cy="6.3" r="2.5" stroke="color_muted" stroke-width="1.4"/>
<path d="M10.5 11.2a3.9 3.9 0 0 1 6.7 3.3" stroke="color_muted" stroke-width="1.4" stroke-linecap="round"/>
<circle cx="7.5" cy="7.5" r="3" stroke="color_main" stroke-width="1.5"/>
<path d="M2.5 17.5a5 5 0 0 1 10 0" stroke="color_main" stroke-width="1.5" stroke-linecap="round"/>
</svg>)svg";

constexpr const char* kNotices =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20" fill="none">
<path d="M10.2 17.5H4V2.5H11.5L14.5 5.5V9.8" stroke="color_main" stroke-width="1.4" stroke-linejoin="round"/>
<path d="M6.5 7H11.5M6.5 10H11.5M6.5 13H9" stroke="color_muted" stroke-width="1.3" stroke-linecap="round"/>
<circle cx="14.5" cy="14.5" r="3.8" stroke="color_muted" stroke-width="1.3"/>
<line x1="14.5" y1="13.9" x2="14.5" y2="16.4" stroke="color_main" stroke-width="1.3" stroke-linecap="round"/>
<circle cx="14.5" cy="12.3" r="0.7" fill="color_main"/>
</svg>)svg";

constexpr const char* kPrivacy =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20" fill="none">
<path d="M10 2L16.5 4.5V9.5C16.5 13.3 13.8 16.3 10 18C6.2 16.3 3.5 13.3 3.5 9.5V4.5Z" stroke="color_main" stroke-width="1.5" stroke-linejoin="round"/>
<polyline points="7,10 9.2,12.2 13.2,7.8" stroke="color_muted" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

constexpr const char* kRate =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20" fill="none">
<path d="M10 2.2L12.2 7.3L17.6 7.8L13.5 11.4L14.7 16.8L10 14L5.3 16.8L6.5 11.4L2.4 7.8L7.8 7.3Z" fill="color_muted" stroke="color_main" stroke-width="1.4" stroke-linejoin="round"/>
</svg>)svg";

constexpr const char* kWebsite =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20" fill="none">
<ellipse cx="10" cy="10" rx="3.2" ry="7.5" stroke="color_muted" stroke-width="1.3"/>
<path d="M3.2 7H16.8M3.2 13H16.8" stroke="color_muted" stroke-width="1.3"/>
<circle cx="10" cy="10" r="7.5" stroke="color_main" stroke-width="1.5"/>
</svg>)svg";

constexpr const char* kExit =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 38 38" fill="none">
<rect x="6" y="5" width="16" height="28" rx="1.5" fill="color_fill" stroke="color_main" stroke-width="2"/>
<rect x="9.5" y="8.5" width="8" height="9" rx="1" stroke="color_muted" stroke-width="1.3"/>
<rect x="9.5" y="20.5" width="8" height="9" rx="1" stroke="color_muted" stroke-width="1.3"/>
<circle cx="19.5" cy="19" r="1.2" fill="color_main"/>
<path d="M23 19H34M30 15L34 19L30 23" stroke="color_main" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

constexpr const char* kNavFirst =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<line x1="6.5" y1="6" x2="6.5" y2="18" stroke="color_main" stroke-width="2" stroke-linecap="round"/>
<polyline points="17,6 11,12 17,18" stroke="color_main" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

constexpr const char* kNavPrevious =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<polyline points="15,6 9,12 15,18" stroke="color_main" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

constexpr const char* kNavNext =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<polyline points="9,6 15,12 9,18" stroke="color_main" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

constexpr const char* kNavLast =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<polyline points="7,6 13,12 7,18" stroke="color_main" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>
<line x1="17.5" y1="6" x2="17.5" y2="18" stroke="color_main" stroke-width="2" stroke-linecap="round"/>
</svg>)svg";

constexpr const char* kHint =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<path d="M9 16.5V15C7 13.8 5.5 11.8 5.5 9.3A6.5 6.5 0 0 1 18.5 9.3C18.5 11.8 17 13.8 15 15V16.5Z" stroke="color_main" stroke-width="2" stroke-linejoin="round"/>
<path d="M9.5 19.5H14.5M10.5 22H13.5" stroke="color_main" stroke-width="2" stroke-linecap="round"/>
</svg>)svg";

constexpr const char* kThreat =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<path d="M12 3.5L21.5 20H2.5Z" stroke="color_main" stroke-width="2" stroke-linejoin="round"/>
<line x1="12" y1="9.5" x2="12" y2="14" stroke="color_main" stroke-width="2" stroke-linecap="round"/>
<circle cx="12" cy="17" r="1.1" fill="color_main"/>
</svg>)svg";

constexpr const char* kPause =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<path d="M8.5 5.5V18.5M15.5 5.5V18.5" stroke="color_main" stroke-width="2.6" stroke-linecap="round"/>
</svg>)svg";

constexpr const char* kPlay =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<path d="M7.5 5L19 12L7.5 19Z" fill="color_main" stroke="color_main" stroke-width="1" stroke-linejoin="round"/>
</svg>)svg";

constexpr const char* kLockIn =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 28 28" fill="none">
<rect x="7" y="12.5" width="14" height="11" rx="2.5" stroke="color_main" stroke-opacity="0.9" stroke-width="1.8"/>
<path d="M10 12.5V9.5a4 4 0 0 1 8 0V12.5" stroke="color_main" stroke-opacity="0.9" stroke-width="1.8"/>
<circle cx="14" cy="17" r="1.5" fill="color_main" fill-opacity="0.75"/>
<line x1="14" y1="18" x2="14" y2="20.5" stroke="color_main" stroke-opacity="0.75" stroke-width="1.6" stroke-linecap="round"/>
</svg>)svg";

constexpr const char* kAbout =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 28 28" fill="none">
<circle cx="14" cy="14" r="9.5" stroke="color_main" stroke-opacity="0.85" stroke-width="1.8"/>
<line x1="14" y1="12.8" x2="14" y2="19" stroke="color_main" stroke-opacity="0.7" stroke-width="2" stroke-linecap="round"/>
<circle cx="14" cy="9.3" r="1.2" fill="color_main" fill-opacity="0.7"/>
</svg>)svg";

constexpr const char* kGames =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 28 28" fill="none">
<path d="M9 4h5v5h-5ZM19 4h5v5h-5ZM4 9h5v5h-5ZM14 9h5v5h-5ZM9 14h5v5h-5ZM19 14h5v5h-5ZM4 19h5v5h-5ZM14 19h5v5h-5Z" fill="color_main" fill-opacity="0.55"/>
<rect x="4" y="4" width="20" height="20" rx="1.5" stroke="color_main" stroke-opacity="0.7" stroke-width="1.5"/>
<path d="M10.5 22.5H20C20 18 19.5 14 17.5 11.5C16.5 10.2 15 9.5 13.5 9.2L13 7.5L11.8 9.4C10 10.2 8.5 12 7.8 14.2L9.4 15.5L12.2 14.6C12.6 16.5 11.5 18.5 10.5 19.5Z" fill="color_main" fill-opacity="0.85"/>
</svg>)svg";

constexpr const char* kWinRate =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 28 28" fill="none">
<line x1="4" y1="23.5" x2="24" y2="23.5" stroke="color_main" stroke-opacity="0.15" stroke-width="1.5" stroke-linecap="round"/>
<rect x="6" y="17" width="3.5" height="6" rx="0.8" fill="color_main" fill-opacity="0.5"/>
<rect x="12" y="13" width="3.5" height="10" rx="0.8" fill="color_main" fill-opacity="0.7"/>
<rect x="18" y="9.5" width="3.5" height="13.5" rx="0.8" fill="color_main" fill-opacity="0.9"/>
<polyline points="5,13.5 10.5,9.5 15.5,10.5 22.5,4.5" stroke="color_main" stroke-opacity="0.9" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>
<polyline points="18.5,4.5 22.5,4.5 22.5,8.5" stroke="color_main" stroke-opacity="0.9" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

constexpr const char* kClear =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 28 28" fill="none">
<line x1="6" y1="8" x2="22" y2="8" stroke="color_main" stroke-opacity="0.85" stroke-width="1.8" stroke-linecap="round"/>
<path d="M11 8V5.8H17V8" stroke="color_main" stroke-opacity="0.7" stroke-width="1.5" stroke-linejoin="round"/>
<path d="M8 8L9.2 23H18.8L20 8" stroke="color_main" stroke-opacity="0.85" stroke-width="1.8" stroke-linejoin="round"/>
<path d="M12 11.5V19.5M16 11.5V19.5" stroke="color_main" stroke-opacity="0.6" stroke-width="1.5" stroke-linecap="round"/>
</svg>)svg";

constexpr const char* kReset =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 28 28" fill="none">
<path d="M7.07 10A8 8 0 1 1 6.12 15.39" stroke="color_main" stroke-width="1.8" stroke-linecap="round"/>
<polyline points="6.2,5.4 7.07,10 11.6,9.4" stroke="color_main" stroke-opacity="0.85" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

// Ring and plus are separate tokens so a caller can draw the ring fainter than the plus, as
// styledSetupPresetAdd does with alphas 0.5 and 0.95.
constexpr const char* kSetupPresetAdd =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36" fill="none">
<circle cx="18" cy="18" r="11" stroke="color_ring" stroke-width="1.6"/>
<path d="M18 12.5V23.5M12.5 18H23.5" stroke="color_plus" stroke-width="2" stroke-linecap="round"/>
</svg>)svg";

constexpr const char* kOpenFolder =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36" fill="none">
<path d="M5 27V9.5A1.5 1.5 0 0 1 6.5 8H13L16 11H27.5A1.5 1.5 0 0 1 29 12.5V15" fill="color_fill" stroke="color_stroke" stroke-width="1.6" stroke-linejoin="round"/>
<path d="M5 27L9 16H31.5L27.5 27Z" fill="color_fill" stroke="color_stroke" stroke-width="1.6" stroke-linejoin="round"/>
<line x1="9.8" y1="18.5" x2="30.2" y2="18.5" stroke="color_stroke_soft" stroke-width="1.2"/>
<path d="M18.5 25V20.5M16.3 22.6L18.5 20.4L20.7 22.6" stroke="color_stroke" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

constexpr const char* kDocs =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36" fill="none">
<path d="M9 5H22L28 11V31H9Z" stroke="color_main" stroke-width="1.6" stroke-linejoin="round"/>
<path d="M22 5V11H28" stroke="color_muted" stroke-width="1.4" stroke-linejoin="round"/>
<path d="M12.5 17H24.5M12.5 21H24.5M12.5 25H20" stroke="color_muted" stroke-width="1.4" stroke-linecap="round"/>
<path d="M12 5V12.5L14.25 10.8L16.5 12.5V5" fill="color_fill" stroke="color_main" stroke-width="1.2" stroke-linejoin="round"/>
</svg>)svg";

// Four tokens let styledEditorContinue give the arc, the triangle outline, the triangle fill and
// the small arrow at the lower right different alphas of one colour.
constexpr const char* kEditorContinue =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36" fill="none">
<path d="M18 6A12 12 0 1 1 6 18" stroke="color_arc" stroke-width="2" stroke-linecap="round"/>
<path d="M15 13L23 18L15 23Z" fill="color_play_fill" stroke="color_play" stroke-width="1.6" stroke-linejoin="round"/>
<path d="M30 25V31M27.8 28.8L30 31L32.2 28.8" stroke="color_tick" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

// Two circles of the same radius: the 3-wide color_glow stroke is drawn first and the 1.4-wide
// color_ring stroke lies over its middle, giving a soft halo around a thin ring.
constexpr const char* kEditorStart =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36" fill="none">
<circle cx="18" cy="18" r="12" stroke="color_glow" stroke-width="3"/>
<circle cx="18" cy="18" r="12" stroke="color_ring" stroke-width="1.4"/>
<path d="M15 12.5L24 18L15 23.5Z" fill="color_play_fill" stroke="color_play" stroke-width="1.6" stroke-linejoin="round"/>
</svg>)svg";

// Eraser body, tip and divider rotate together by -20 degrees about (18, 16); the trail and the
// ground line are drawn unrotated.
constexpr const char* kEditorErase =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36" fill="none">
<rect x="9" y="11" width="18" height="10" rx="2" transform="rotate(-20 18 16)" fill="color_fill" stroke="color_body" stroke-width="1.6"/>
<rect x="9.8" y="11.8" width="6.2" height="8.4" rx="1.2" transform="rotate(-20 18 16)" fill="color_tip"/>
<line x1="16" y1="11" x2="16" y2="21" transform="rotate(-20 18 16)" stroke="color_divider" stroke-width="1.3"/>
<path d="M8 26C11 24.5 14 26.5 17 25.2" stroke="color_trail" stroke-width="2.5" stroke-linecap="round"/>
<line x1="6" y1="29.5" x2="30" y2="29.5" stroke="color_ground" stroke-width="1.4" stroke-linecap="round"/>
</svg>)svg";

// Our own clipboard and copy glyphs for the paste and copy badges.
constexpr const char* kPaste =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<rect x="5" y="4.5" width="14" height="17" rx="2.2" stroke="color_main" stroke-width="2"/>
<rect x="8.8" y="2.5" width="6.4" height="4" rx="1.2" fill="color_main"/>
<path d="M8.5 12H15.5M8.5 16H13" stroke="color_main" stroke-width="1.8" stroke-linecap="round"/>
</svg>)svg";

constexpr const char* kCopy =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">
<path d="M5 16.5V5.2A2.2 2.2 0 0 1 7.2 3H15" stroke="color_main" stroke-width="2" stroke-linecap="round"/>
<rect x="8.5" y="6.5" width="11" height="14.5" rx="2.2" stroke="color_main" stroke-width="2"/>
</svg>)svg";

// The gear: eight teeth around a ring, outline only.
QString settingsTemplate() {
  QString path;
  // Eight teeth on a 36-unit box centred at (18, 18): tooth tips reach radius 13, and the gaps
  // between teeth run along radius 10.2.
  const int teeth = 8;
  const double outer = 13.0;
  const double inner = 10.2;
  for (int i = 0; i < teeth; ++i) {
    // step is 45 degrees in radians; base puts the first tooth's centre straight up, since the SVG
    // y axis points down.
    const double step = 2 * std::numbers::pi / teeth;
    const double base = -std::numbers::pi / 2 + i * step;
    // Each tooth is an inner point, two outer tip points and another inner point, at base -0.28,
    // -0.16, +0.16 and +0.28 of a step. For i = 0 the path starts at -102.6 degrees on radius
    // 10.2, about M15.78 8.05.
    const double angles[] = {base - step * 0.28, base - step * 0.16, base + step * 0.16,
                             base + step * 0.28, base + step * 0.72};
    // The fifth angle, base + 0.72 step, equals the next tooth's first angle, so the arc ending
    // there joins this tooth to the next.
    const double radii[] = {inner, outer, outer, inner, inner};
    // Only the first four angles become straight segments; the fifth is reached by the arc below.
    for (int k = 0; k < 4; ++k) {
      const double x = 18 + radii[k] * std::cos(angles[k]);
      const double y = 18 + radii[k] * std::sin(angles[k]);
      // Coordinates are written with two decimals; only the very first point of the whole path is
      // a move, every later one a line.
      path += QStringLiteral("%1%2 %3")
                  .arg(i == 0 && k == 0 ? QStringLiteral("M") : QStringLiteral("L"))
                  .arg(x, 0, 'f', 2)
                  .arg(y, 0, 'f', 2);
    }
    const double x = 18 + inner * std::cos(angles[4]);
    const double y = 18 + inner * std::sin(angles[4]);
    // Arc of radius 10.2 with large-arc 0 and sweep 1: the 0.44-step gap (19.8 degrees) is a short
    // arc, swept in the direction of increasing angle, the same way the teeth advance.
    path += QStringLiteral("A%1 %1 0 0 1 %2 %3").arg(inner).arg(x, 0, 'f', 2).arg(y, 0, 'f', 2);
  }
  // The last tooth's arc ends at the first tooth's starting angle plus a full turn, so Z closes
  // exactly on the starting point.
  path += QLatin1Char('Z');
  // The outline is stroked, not filled, and a separate circle of radius 4.2 marks the centre; both
  // use the single color_main token.
  return QStringLiteral(
             R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36" fill="none">
<path d="%1" stroke="color_main" stroke-width="1.5" stroke-linejoin="round"/>
<circle cx="18" cy="18" r="4.2" stroke="color_main" stroke-width="1.5"/>
</svg>)svg")
      .arg(path);
}

// Numbers with exactly two decimals, ties (exact in binary) rounded away from zero.
QString twoDecimals(double value) {
  char exact[64];
  // Forty decimals are enough to show whether the digits after the hundredths place are a 5
  // followed only by zeros, as for 0.125 or 2.375, which binary holds exactly.
  std::snprintf(exact, sizeof exact, "%.40f", value);
  const QByteArray digits(exact);
  const int point = digits.indexOf('.');
  // rest begins at the thousandths digit: for 0.125 it is "5" followed by 37 zeros.
  const QByteArray rest = digits.mid(point + 3);
  // A tie is a 5 with nothing but zeros after it; a value such as 0.135, held in binary slightly
  // above or below that, shows other digits and is left to the ordinary rounding of %.2f.
  const bool tie = rest.startsWith('5') && rest.mid(1).count('0') == rest.size() - 1;
  // Nudging by 1e-9 away from zero settles the tie before printf sees it, so 0.125 prints as 0.13
  // and -0.125 as -0.13 whatever tie rule the C library uses.
  if (tie) value += std::copysign(1e-9, value);
  char text[64];
  // Two decimals keep rewritten attributes short: a width of 1.3 scaled by 1.5 becomes "1.95", a
  // width of 2 becomes "3.00".
  std::snprintf(text, sizeof text, "%.2f", value);
  return QString::fromLatin1(text);
}

using Colors = QHash<QString, QString>;

// Thickens the template's strokes first and then fills its colour tokens; tokens without an entry
// in colors stay in the text as they are. The key, when non-empty, later becomes the IconView's
// object name.
IconSvg assemble(const QString& templ, const Colors& colors, double size, double strokeScale = 1,
                 const QString& key = {}) {
  IconSvg icon;
  icon.text = AppIcons::fillColors(AppIcons::thickenStrokes(templ, strokeScale), colors);
  icon.size = size;
  icon.key = key;
  return icon;
}

// html keeps the colour's own alpha, times scales it by k, and at replaces it outright: for a
// colour of alpha 0.9, times(color, 0.5) writes 0.45 while at(color, 0.5) writes 0.5.
QString html(const QColor& color) {
  return AppIcons::toHtmlColor(color);
}
QString times(const QColor& color, double k) {
  return AppIcons::toHtmlColor(color, AppIcons::alphaOf(color) * k);
}
QString at(const QColor& color, double alpha) {
  return AppIcons::toHtmlColor(color, alpha);
}
// Takes the RGB of value and overrides its alpha with the alpha argument, so the alpha byte inside
// value has no effect.
QColor argb(QRgb value, double alpha) {
  QColor color = QColor::fromRgba(value);
  color.setAlphaF(float(alpha));
  return color;
}

// The badge's tones: the badge colour at lightness x, opaque.
QColor tone(const QColor& badge, double lightness) {
  // Hue is clamped at 0 because QColor reports -1 for achromatic colours; lightness is clamped to
  // [0, 1] because callers add or subtract offsets such as 0.12 and 0.16 that could leave that
  // range.
  const QColor hsl = badge.toHsl();
  const float hue = std::max(0.0f, hsl.hslHueF());
  return QColor::fromHslF(hue, hsl.hslSaturationF(), float(std::clamp(lightness, 0.0, 1.0)), 1.0f);
}

// No parent is passed to the badge, so the caller places the returned widget; the icon becomes the
// badge's child in the badge's constructor.
StyledIconBadge* wrapped(QRgb badgeColor, IconView* icon, double badgeSize) {
  return new StyledIconBadge(QColor::fromRgba(badgeColor), badgeSize, icon);
}
// Wraps a template icon in a new IconView before handing it to the badge.
StyledIconBadge* wrapped(QRgb badgeColor, const IconSvg& icon, double badgeSize) {
  return wrapped(badgeColor, new IconView(icon), badgeSize);
}

}  // namespace

// ---- Colour texts and SVG passes ----

double AppIcons::alphaOf(const QColor& color) {
  // Recover the shortest decimal that gives the same 16-bit alpha, as the caller wrote it.
  const int stored = qRound(color.alphaF() * 65535.0);
  // Tries 1 to 6 decimals in turn: a colour given alpha 0.7 is stored as 45875 of 65535 and reads
  // back as about 0.700008, but one decimal gives 0.7, which maps to 45875 again, so 0.7 is
  // returned.
  for (int digits = 1; digits <= 6; ++digits) {
    const double scale = std::pow(10.0, digits);
    const double candidate = std::round(color.alphaF() * scale) / scale;
    if (qRound(candidate * 65535.0) == stored) return candidate;
  }
  // When no short decimal maps back to the stored alpha, the raw fraction is used.
  return color.alphaF();
}

QString AppIcons::toHtmlColor(const QColor& color) {
  return toHtmlColor(color, alphaOf(color));
}

QString AppIcons::toHtmlColor(const QColor& color, double alpha) {
  // Channels come from the float components, rounded and clamped to 0..255.
  auto channel = [](float fraction) {
    return std::clamp(int(std::round(double(fraction) * 255.0)), 0, 255);
  };
  char buffer[32];
  // std::to_chars writes the shortest text that reads back as the same double, so 0.45 stays
  // "0.45" rather than a long expansion.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, alpha);
  QString alphaText = QString::fromLatin1(buffer, int(result.ptr - buffer));
  // An integral alpha such as 1 gets ".0" appended, giving for example "rgba(255, 0, 0, 1.0)"; a
  // text in exponent form is left as it is.
  if (!alphaText.contains(QLatin1Char('.')) && !alphaText.contains(QLatin1Char('e')))
    alphaText += QStringLiteral(".0");
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(channel(color.redF()))
      .arg(channel(color.greenF()))
      .arg(channel(color.blueF()))
      .arg(alphaText);
}

// At a scale of exactly 1 the text is returned untouched. Otherwise two passes run: each
// stroke-width is multiplied by strokeScale, then each stroke-opacity and fill-opacity moves
// halfway to 1, so thicker strokes also become more opaque. With a scale of 1.5, stroke-width="2"
// becomes "3.00" and stroke-opacity="0.3" becomes "0.65".
QString AppIcons::thickenStrokes(const QString& svg, double strokeScale) {
  if (strokeScale == 1.0) return svg;
  // Numbers in these attributes are plain decimals with no sign or exponent; the static patterns
  // are compiled once and reused across calls.
  static const QRegularExpression width(QStringLiteral(R"re(stroke-width="([0-9.]+)")re"));
  static const QRegularExpression opacity(
      QStringLiteral(R"re((stroke-opacity|fill-opacity)="([0-9.]+)")re"));
  QString out;
  qsizetype last = 0;
  // Text between matches is copied unchanged and each match is rewritten, building the result in
  // out; the tail after the last match is appended after the loop.
  for (auto it = width.globalMatch(svg); it.hasNext();) {
    const auto match = it.next();
    out += svg.mid(last, match.capturedStart() - last);
    out += QStringLiteral("stroke-width=\"%1\"")
               .arg(twoDecimals(match.captured(1).toDouble() * strokeScale));
    last = match.capturedEnd();
  }
  out += svg.mid(last);
  QString raised;
  last = 0;
  // The second pass runs on the already widened text. Only attributes with these exact names
  // change, so colour alphas inside rgba() values are never raised by it.
  for (auto it = opacity.globalMatch(out); it.hasNext();) {
    const auto match = it.next();
    const double o = match.captured(2).toDouble();
    raised += out.mid(last, match.capturedStart() - last);
    raised += QStringLiteral("%1=\"%2\"").arg(match.captured(1), twoDecimals(o + (1 - o) * 0.5));
    last = match.capturedEnd();
  }
  raised += out.mid(last);
  return raised;
}

QString AppIcons::fillColors(const QString& svg, const QHash<QString, QString>& colors) {
  // Whole attribute values only, so "color_play" never touches "color_play_fill".
  static const QRegularExpression token(QStringLiteral(R"re("(color_[a-z_]+)")re"));
  QString out;
  qsizetype last = 0;
  for (auto it = token.globalMatch(svg); it.hasNext();) {
    const auto match = it.next();
    out += svg.mid(last, match.capturedStart() - last);
    const auto color = colors.constFind(match.captured(1));
    // A token with no entry in colors keeps its quotes and name; a known one is replaced by the
    // colour text, put back in quotes.
    out += color == colors.constEnd() ? match.captured(0) : QStringLiteral("\"%1\"").arg(*color);
    last = match.capturedEnd();
  }
  out += svg.mid(last);
  return out;
}

// Rewrites each rgba() or eight-digit #RRGGBBAA value of fill, stroke and stop-color into a
// six-digit hex plus a separate opacity attribute, the form IconView gives QSvgRenderer. Where the
// tag already has that opacity, the two are multiplied: fill="rgba(10, 20, 30, 0.5)" with
// fill-opacity="0.8" becomes fill="#0a141e" with fill-opacity="0.4".
QString AppIcons::toRendererColors(const QString& svg) {
  // Each start tag, self-closing or not, is handled on its own, so an opacity is only ever
  // combined with a colour on the same element; closing tags do not match and are copied as text.
  static const QRegularExpression element(QStringLiteral(R"re(<[A-Za-z][^>]*>)re"));
  static const QRegularExpression colour(QStringLiteral(
      R"re(\b(fill|stroke|stop-color)="(?:rgba\(\s*([0-9.]+)\s*,\s*([0-9.]+)\s*,\s*([0-9.]+)\s*,\s*([0-9.eE+-]+)\s*\)|#([0-9A-Fa-f]{8}))")re"));
  QString out;
  qsizetype last = 0;
  for (auto it = element.globalMatch(svg); it.hasNext();) {
    const auto match = it.next();
    out += svg.mid(last, match.capturedStart() - last);
    QString tag = match.captured(0);
    // Matches again from the start of the tag after each rewrite; the loop ends because a
    // rewritten value is a six-digit hex, which neither the rgba nor the eight-digit form of the
    // pattern matches.
    for (auto found = colour.match(tag); found.hasMatch(); found = colour.match(tag)) {
      const QString attribute = found.captured(1);
      int r, g, b;
      double alpha;
      // Eight-digit hex is read as RRGGBBAA: a last byte of 80 gives an alpha of 128/255, about
      // 0.502.
      if (!found.captured(6).isEmpty()) {
        const uint value = found.captured(6).toUInt(nullptr, 16);
        r = int(value >> 24) & 0xFF;
        g = int(value >> 16) & 0xFF;
        b = int(value >> 8) & 0xFF;
        alpha = (value & 0xFF) / 255.0;
      } else {
        // rgba() channels are rounded and clamped to 0..255, and the alpha to [0, 1].
        r = std::clamp(qRound(found.captured(2).toDouble()), 0, 255);
        g = std::clamp(qRound(found.captured(3).toDouble()), 0, 255);
        b = std::clamp(qRound(found.captured(4).toDouble()), 0, 255);
        alpha = std::clamp(found.captured(5).toDouble(), 0.0, 1.0);
      }
      // stop-color pairs with stop-opacity; fill and stroke pair with fill-opacity and
      // stroke-opacity.
      const QString opacityName = attribute == QLatin1String("stop-color")
                                      ? QStringLiteral("stop-opacity")
                                      : attribute + QStringLiteral("-opacity");
      // Built for each attribute, with the name escaped, to find an opacity already present on
      // this tag.
      const QRegularExpression existing(QStringLiteral(R"re(\b%1="([0-9.eE+-]+)")re")
                                            .arg(QRegularExpression::escape(opacityName)));
      const auto present = existing.match(tag);
      const QString hex = QStringLiteral("#%1%2%3")
                              .arg(r, 2, 16, QLatin1Char('0'))
                              .arg(g, 2, 16, QLatin1Char('0'))
                              .arg(b, 2, 16, QLatin1Char('0'));
      if (present.hasMatch()) {
        // The existing opacity is replaced first; the colour is then looked up again, because the
        // first replacement can change the length of the tag before it and shift its position.
        const double combined = alpha * present.captured(1).toDouble();
        tag.replace(present.capturedStart(), present.capturedLength(),
                    QStringLiteral("%1=\"%2\"").arg(opacityName).arg(combined));
        const auto again = colour.match(tag);
        tag.replace(again.capturedStart(), again.capturedLength(),
                    QStringLiteral("%1=\"%2\"").arg(attribute, hex));
      } else {
        // Without an existing opacity, the colour and a new opacity are written in its place:
        // stroke="rgba(255, 255, 255, 0.5)" becomes stroke="#ffffff" stroke-opacity="0.5".
        tag.replace(
            found.capturedStart(), found.capturedLength(),
            QStringLiteral("%1=\"%2\" %3=\"%4\"").arg(attribute, hex, opacityName).arg(alpha));
      }
    }
    out += tag;
    last = match.capturedEnd();
  }
  out += svg.mid(last);
  return out;
}

// ---- Plain icons ----

IconSvg AppIcons::network(const QColor& color, double size) {
  // The spokes take half and the outer rings 70% of the colour's own alpha; the centre dot takes
  // all of it.
  return assemble(kNetwork,
                  {{"color_main", html(color)},
                   {"color_mid", times(color, 0.7)},
                   {"color_muted", times(color, 0.5)}},
                  size);
}

// Not built from a template: reads a piece image from the resources and records color as the tint,
// which IconView uses to repaint every drawn pixel. If the resource cannot be opened, the text
// stays empty.
IconSvg AppIcons::zorvathan(const QColor& color, double size) {
  QFile file(QStringLiteral(":/assets/images/pieces/classic/amazon_white.svg"));
  IconSvg icon;
  if (file.open(QIODevice::ReadOnly)) icon.text = QString::fromUtf8(file.readAll());
  icon.size = size;
  icon.tint = color;
  return icon;
}

// at() sets alphas 0.7 and 0.3 outright, so the alpha of color plays no part, unlike the icons
// that use html().
IconSvg AppIcons::classic(const QColor& color, double size) {
  return assemble(kClassic, {{"color_main", at(color, 0.7)}, {"color_muted", at(color, 0.3)}},
                  size);
}

// Fixed at 16 units; the colour keeps its own alpha and strokes are not thickened.
IconSvg AppIcons::search(const QColor& color) {
  return assemble(kSearch, {{"color_main", html(color)}}, 16);
}
IconSvg AppIcons::lock(const QColor& color) {
  return assemble(kLock, {{"color_main", html(color)}}, 16);
}
IconSvg AppIcons::check(const QColor& color) {
  return assemble(kCheck, {{"color_main", html(color)}}, 16);
}
IconSvg AppIcons::wait(const QColor& color) {
  return assemble(kWait, {{"color_main", html(color)}}, 16);
}
IconSvg AppIcons::phone(const QColor& color, double size) {
  return assemble(kPhone, {{"color_main", html(color)}}, size);
}
IconSvg AppIcons::monitor(const QColor& color, double size) {
  return assemble(kMonitor, {{"color_main", html(color)}}, size);
}
IconSvg AppIcons::savedGames(const QColor& color) {
  return assemble(kSavedGames, {{"color_main", html(color)}}, 18);
}

IconSvg AppIcons::savedGameDelete() {
  const QColor red = QColor::fromRgba(0xFFDC6E5A);
  return assemble(kSavedGameDelete,
                  {{"color_fill", at(red, 0.12)},
                   {"color_main", at(red, 0.9)},
                   {"color_handle", at(red, 0.7)},
                   {"color_divider", at(red, 0.55)},
                   {"color_ground", at(red, 0.4)}},
                  18);
}

// Like savedGameDelete, one fixed gold at five alphas, from 0.15 for the body fill to 0.9 for the
// outlines.
IconSvg AppIcons::savedGameEdit() {
  const QColor gold = QColor::fromRgba(0xFFFFC846);
  return assemble(kSavedGameEdit,
                  {{"color_fill", at(gold, 0.15)},
                   {"color_fill_soft", at(gold, 0.2)},
                   {"color_main", at(gold, 0.9)},
                   {"color_divider", at(gold, 0.45)},
                   {"color_ground", at(gold, 0.4)}},
                  18);
}

// Both colours keep their own alphas; strokeScale is passed on to thickenStrokes.
IconSvg AppIcons::shareGame(const QColor& linkColor, const QColor& mainColor, double size,
                            double strokeScale) {
  return assemble(kShareGame, {{"color_main", html(mainColor)}, {"color_link", html(linkColor)}},
                  size, strokeScale);
}

// The figure behind takes 70% of the colour's alpha, the one in front all of it.
IconSvg AppIcons::contributors(const QColor& color) {
  return assemble(kContributors, {{"color_main", html(color)}, {"color_muted", times(color, 0.7)}},
                  18);
}
// The muted text lines and circle take 82% of the colour's alpha; privacy and website use the same
// ratio.
IconSvg AppIcons::notices(const QColor& color) {
  return assemble(kNotices, {{"color_main", html(color)}, {"color_muted", times(color, 0.82)}}, 18);
}
IconSvg AppIcons::privacy(const QColor& color) {
  return assemble(kPrivacy, {{"color_main", html(color)}, {"color_muted", times(color, 0.82)}}, 18);
}
// The star's fill takes 35% of the colour's alpha, its outline all of it.
IconSvg AppIcons::rate(const QColor& color) {
  return assemble(kRate, {{"color_main", html(color)}, {"color_muted", times(color, 0.35)}}, 18);
}
IconSvg AppIcons::website(const QColor& color) {
  return assemble(kWebsite, {{"color_main", html(color)}, {"color_muted", times(color, 0.82)}}, 18);
}

// The door fill and the panel outlines come from their own colours rather than from color; the key
// names the IconView object app-icon-exit.
IconSvg AppIcons::exit(const QColor& color, const QColor& fillColor, const QColor& mutedColor,
                       double size, double strokeScale) {
  return assemble(kExit,
                  {{"color_main", html(color)},
                   {"color_fill", html(fillColor)},
                   {"color_muted", html(mutedColor)}},
                  size, strokeScale, QStringLiteral("app-icon-exit"));
}

// Each navigation and status icon carries a fixed key, which IconView sets as its object name;
// their strokes are never thickened.
IconSvg AppIcons::navFirst(const QColor& color, double size) {
  return assemble(kNavFirst, {{"color_main", html(color)}}, size, 1,
                  QStringLiteral("app-icon-nav-first"));
}
IconSvg AppIcons::navPrevious(const QColor& color, double size) {
  return assemble(kNavPrevious, {{"color_main", html(color)}}, size, 1,
                  QStringLiteral("app-icon-nav-prev"));
}
IconSvg AppIcons::navNext(const QColor& color, double size) {
  return assemble(kNavNext, {{"color_main", html(color)}}, size, 1,
                  QStringLiteral("app-icon-nav-next"));
}
IconSvg AppIcons::navLast(const QColor& color, double size) {
  return assemble(kNavLast, {{"color_main", html(color)}}, size, 1,
                  QStringLiteral("app-icon-nav-last"));
}
IconSvg AppIcons::hint(const QColor& color, double size) {
  return assemble(kHint, {{"color_main", html(color)}}, size, 1, QStringLiteral("app-icon-hint"));
}
IconSvg AppIcons::threat(const QColor& color, double size) {
  return assemble(kThreat, {{"color_main", html(color)}}, size, 1,
                  QStringLiteral("app-icon-threat"));
}
IconSvg AppIcons::pause(const QColor& color, double size) {
  return assemble(kPause, {{"color_main", html(color)}}, size, 1, QStringLiteral("app-icon-pause"));
}
IconSvg AppIcons::play(const QColor& color, double size) {
  return assemble(kPlay, {{"color_main", html(color)}}, size, 1, QStringLiteral("app-icon-play"));
}

// These 18-unit icons keep the per-shape opacities of their templates; at the default scale of 1
// those are not raised.
IconSvg AppIcons::lockIn(const QColor& color) {
  return assemble(kLockIn, {{"color_main", html(color)}}, 18);
}
IconSvg AppIcons::about(const QColor& color) {
  return assemble(kAbout, {{"color_main", html(color)}}, 18);
}
IconSvg AppIcons::games(const QColor& color) {
  return assemble(kGames, {{"color_main", html(color)}}, 18);
}
IconSvg AppIcons::winRate(const QColor& color) {
  return assemble(kWinRate, {{"color_main", html(color)}}, 18);
}
// clear and reset let the caller thicken strokes; any scale other than 1 also raises their shape
// opacities halfway to 1.
IconSvg AppIcons::clear(const QColor& color, double size, double strokeScale) {
  return assemble(kClear, {{"color_main", html(color)}}, size, strokeScale);
}
IconSvg AppIcons::reset(const QColor& color, double size, double strokeScale) {
  return assemble(kReset, {{"color_main", html(color)}}, size, strokeScale);
}

IconSvg AppIcons::setupPresetAdd(const QColor& plusColor, const QColor& ringColor, double size) {
  return assemble(kSetupPresetAdd,
                  {{"color_plus", html(plusColor)}, {"color_ring", html(ringColor)}}, size);
}

// color_stroke_soft is the thin line across the folder's front flap, drawn below the upload arrow.
IconSvg AppIcons::openFolder(const QColor& fillColor, const QColor& strokeColor,
                             const QColor& softStrokeColor, double size) {
  return assemble(kOpenFolder,
                  {{"color_fill", html(fillColor)},
                   {"color_stroke", html(strokeColor)},
                   {"color_stroke_soft", html(softStrokeColor)}},
                  size);
}

// The gear template is computed on the first call and kept in a function-local static for later
// calls.
IconSvg AppIcons::settings(const QColor& color, double size, double strokeScale) {
  static const QString templ = settingsTemplate();
  return assemble(templ, {{"color_main", html(color)}}, size, strokeScale,
                  QStringLiteral("app-icon-settings"));
}

// The text lines take 72% and the ribbon fill 24% of the colour's alpha.
IconSvg AppIcons::docs(const QColor& color, double size, double strokeScale) {
  return assemble(kDocs,
                  {{"color_main", html(color)},
                   {"color_muted", times(color, 0.72)},
                   {"color_fill", times(color, 0.24)}},
                  size, strokeScale, QStringLiteral("app-icon-docs"));
}

// ---- Styled icons ----

StyledIconBadge* AppIcons::styledOnline(double iconSize, double badgeSize) {
  // Each styled* method pairs a fixed badge colour with an icon colour. Because the badge masks
  // its icon white, only the alphas chosen here and in the templates reach the screen, not the RGB
  // of the icon colours.
  return wrapped(0xFF36757E, network(argb(0xFF409CFF, 1), iconSize), badgeSize);
}
StyledIconBadge* AppIcons::styledNetwork(double iconSize, double badgeSize) {
  return wrapped(0xFF367859, network(argb(0xFF64D2A0, 0.8), iconSize), badgeSize);
}
StyledIconBadge* AppIcons::styledZorvathan(double iconSize, double badgeSize) {
  // The piece icon's tint has no effect inside a badge: IconView prefers the mask, which the badge
  // sets to white.
  return wrapped(0xFF8558AD, zorvathan(argb(0xFF78AAF0, 0.8), iconSize), badgeSize);
}
StyledIconBadge* AppIcons::styledClassic(double iconSize, double badgeSize) {
  return wrapped(0xFF367859, classic(argb(0xFFC8AF6E, 0.8), iconSize), badgeSize);
}
StyledIconBadge* AppIcons::styledSavedGames() {
  // Fixed-size badges of 28 hold icons of 18 units.
  return wrapped(0xFF36757E, savedGames(argb(0xFFC8AA64, 0.9)), 28);
}
StyledIconBadge* AppIcons::styledPaste() {
  return wrapped(0xFF436EA5, assemble(kPaste, {{"color_main", html(argb(0xFF8AB8FF, 0.9))}}, 18),
                 28);
}
StyledIconBadge* AppIcons::styledMistakes() {
  // Fixed size: the user's text scale does not reach it.
  const QFont font = UiContext::fallback().font(14.4, QFont::ExtraBold, false);
  // A text IconView: the glyph is drawn centred in an 18 square with this font instead of from
  // SVG.
  auto* glyph = new IconView(QStringLiteral("??"), font, argb(0xFFF07070, 0.9), 18);
  return wrapped(0xFFB6474E, glyph, 28);
}
StyledIconBadge* AppIcons::styledGuest() {
  return wrapped(0xFF436EA5, phone(argb(0xFF8AB8FF, 0.9), 18), 28);
}
StyledIconBadge* AppIcons::styledHost() {
  return wrapped(0xFF367859, monitor(argb(0xFFFFDC82, 0.9), 18), 28);
}
StyledIconBadge* AppIcons::styledCopy() {
  return wrapped(0xFF436EA5, assemble(kCopy, {{"color_main", html(argb(0xFF8AB8FF, 0.9))}}, 18),
                 28);
}
StyledIconBadge* AppIcons::styledSavedGameDelete() {
  // The saved-game actions use larger badges of 34, which take the wider 2.0 rim; their icons
  // bring their own fixed colours.
  return wrapped(0xFFB6474E, savedGameDelete(), 34);
}
StyledIconBadge* AppIcons::styledSavedGameEdit() {
  return wrapped(0xFFB8682A, savedGameEdit(), 34);
}
StyledIconBadge* AppIcons::styledShareGame(double iconSize, double badgeSize) {
  // Strokes at scale 1; main and link differ in alpha (0.7 and 0.9), which is what survives the
  // white mask.
  return wrapped(0xFF436EA5, shareGame(argb(0xFF8CBEFF, 0.9), argb(0xFF8CBEFF, 0.7), iconSize, 1),
                 badgeSize);
}
StyledIconBadge* AppIcons::styledContributors() {
  return wrapped(0xFF6164B5, contributors(argb(0xFFBE8CE6, 0.85)), 28);
}
StyledIconBadge* AppIcons::styledNotices() {
  return wrapped(0xFF36757E, notices(argb(0xFFA0D278, 0.85)), 28);
}
StyledIconBadge* AppIcons::styledPrivacy() {
  return wrapped(0xFF436EA5, privacy(argb(0xFF78B4FF, 0.85)), 28);
}
StyledIconBadge* AppIcons::styledRate() {
  return wrapped(0xFF8558AD, rate(argb(0xFFE6BE5A, 0.92)), 28);
}
StyledIconBadge* AppIcons::styledWebsite() {
  return wrapped(0xFF367859, website(argb(0xFF64C8A0, 0.9)), 28);
}
StyledIconBadge* AppIcons::styledExit(double iconSize, double badgeSize) {
  // The door fill at alpha 0.1 and the panels at 0.3 stay faint under the white mask while the
  // outline at 0.9 stands out.
  return wrapped(
      0xFFB6474E,
      exit(argb(0xFFDC6E5A, 0.9), argb(0xFFDC6450, 0.1), argb(0xFFDC6E5A, 0.3), iconSize, 1),
      badgeSize);
}
StyledIconBadge* AppIcons::styledLockIn() {
  return wrapped(0xFF367859, lockIn(argb(0xFF64DC96, 0.9)), 28);
}
StyledIconBadge* AppIcons::styledAbout() {
  return wrapped(0xFF436EA5, about(argb(0xFF78B4FF, 0.85)), 28);
}
StyledIconBadge* AppIcons::styledGames(double size) {
  // The badge size comes from the caller; the icon stays at 18.
  return wrapped(0xFF436EA5, games(argb(0xFFB48C50, 0.85)), size);
}
StyledIconBadge* AppIcons::styledWinRate() {
  return wrapped(0xFF367859, winRate(argb(0xFF64DC96, 0.9)), 30);
}
StyledIconBadge* AppIcons::styledClear(double iconSize, double badgeSize) {
  return wrapped(0xFFB6474E, clear(argb(0xFFDC6464, 0.85), iconSize, 1), badgeSize);
}
StyledIconBadge* AppIcons::styledReset(double iconSize, double badgeSize) {
  return wrapped(0xFF8558AD, reset(argb(0xFFB4C8FF, 0.85), iconSize, 1), badgeSize);
}
StyledIconBadge* AppIcons::styledEditorContinue(double iconSize, double badgeSize) {
  // One colour at four alphas, from 0.2 for the triangle fill to 0.9 for its outline.
  const QColor blue = QColor::fromRgba(0xFF78BEFF);
  return wrapped(0xFF436EA5,
                 assemble(kEditorContinue,
                          {{"color_arc", at(blue, 0.35)},
                           {"color_play", at(blue, 0.9)},
                           {"color_play_fill", at(blue, 0.2)},
                           {"color_tick", at(blue, 0.6)}},
                          iconSize),
                 badgeSize);
}
StyledIconBadge* AppIcons::styledEditorStart(double iconSize, double badgeSize) {
  const QColor green = QColor::fromRgba(0xFF64DC96);
  return wrapped(0xFF367859,
                 assemble(kEditorStart,
                          {{"color_glow", at(green, 0.25)},
                           {"color_ring", at(green, 0.55)},
                           {"color_play", at(green, 0.95)},
                           {"color_play_fill", at(green, 0.25)}},
                          iconSize),
                 badgeSize);
}
StyledIconBadge* AppIcons::styledEditorErase(double iconSize, double badgeSize) {
  const QColor red = QColor::fromRgba(0xFFDC6464);
  return wrapped(0xFFB6474E,
                 assemble(kEditorErase,
                          {{"color_body", at(red, 0.9)},
                           {"color_fill", at(red, 0.15)},
                           {"color_tip", at(red, 0.3)},
                           {"color_divider", at(red, 0.5)},
                           {"color_ground", at(red, 0.5)},
                           {"color_trail", at(red, 0.25)}},
                          iconSize),
                 badgeSize);
}
StyledIconBadge* AppIcons::styledSetupPresetAdd(double iconSize, double badgeSize) {
  // Plus and ring share one colour; the ring at alpha 0.5 is drawn fainter than the plus at 0.95.
  return wrapped(0xFF367859,
                 setupPresetAdd(argb(0xFF64D296, 0.95), argb(0xFF64D296, 0.5), iconSize),
                 badgeSize);
}
StyledIconBadge* AppIcons::styledOpenFolder(double iconSize, double badgeSize) {
  return wrapped(
      0xFF36757E,
      openFolder(argb(0xFFC8A03C, 0.12), argb(0xFFD2AA46, 0.85), argb(0xFFD2AA46, 0.5), iconSize),
      badgeSize);
}
StyledIconBadge* AppIcons::styledSettings() {
  // Settings and docs use a 30 badge, so insetFor gives them the wider 2.0 rim.
  return wrapped(0xFF8558AD, settings(argb(0xFFB4B4DC, 0.85), 18, 1), 30);
}
StyledIconBadge* AppIcons::styledDocs() {
  return wrapped(0xFF5C6E7F, docs(argb(0xFF64D2B4, 0.85), 18, 1), 30);
}

// ---- Views ----

IconView::IconView(const IconSvg& icon, QWidget* parent)
    : QWidget(parent),
      _icon(icon),
      _size(icon.size),
      _renderer(std::make_unique<QSvgRenderer>(AppIcons::toRendererColors(icon.text).toUtf8())) {
  // The icon ignores the mouse, so presses on it go to the widget beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // A non-empty key becomes the object name, so the icon can be looked up by that name.
  if (!icon.key.isEmpty()) setObjectName(icon.key);
  // Fractional sizes round up: an icon of 17.5 gets an 18 by 18 widget, while painting still uses
  // the exact 17.5 square.
  const int side = int(std::ceil(_size));
  setFixedSize(side, side);
}

// Text form: no renderer is made, so paintContent draws _text with the given font and colour
// instead of SVG.
IconView::IconView(const QString& text, const QFont& font, const QColor& color, double size,
                   QWidget* parent)
    : QWidget(parent), _size(size), _text(text), _font(font), _textColor(color) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  const int side = int(std::ceil(_size));
  setFixedSize(side, side);
}

IconView::~IconView() = default;

// The mask takes precedence over the icon's tint when painting; setting the same mask again does
// not schedule a repaint.
void IconView::setMask(std::optional<QColor> mask) {
  if (mask == _mask) return;
  _mask = mask;
  update();
}

// Reports the same rounded-up square the constructors fix as the widget's size.
QSize IconView::sizeHint() const {
  const int side = int(std::ceil(_size));
  return {side, side};
}

void IconView::paintContent(QPainter& painter, const QRectF& box) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The renderer scales the SVG's viewBox into box, so a 22-unit template fills an 18 square.
  if (_renderer) {
    _renderer->render(&painter, box);
    return;
  }
  painter.setFont(_font);
  painter.setPen(_textColor);
  // Fixed left to right so the text is not reordered under a right-to-left layout.
  painter.setLayoutDirection(Qt::LeftToRight);
  painter.drawText(box, Qt::AlignCenter, _text);
}

void IconView::paintEvent(QPaintEvent*) {
  const QRectF box(0, 0, _size, _size);
  // A mask wins over the icon's tint; with neither, the content is painted straight onto the
  // widget.
  const std::optional<QColor> recolour = _mask ? _mask : _icon.tint;
  QPainter painter(this);
  if (!recolour) {
    paintContent(painter, box);
    return;
  }
  // Recolour every painted pixel: draw on a layer, then keep only its alpha.
  const double ratio = devicePixelRatioF();
  // The layer is sized in device pixels and marked with the ratio, so at a ratio of 2 an 18 square
  // is drawn into 36 by 36 pixels and stays sharp.
  QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    QPainter inner(&layer);
    paintContent(inner, box);
    // SourceIn keeps each painted pixel's alpha and replaces its colour, so antialiased edges and
    // per-part opacities survive while every hue becomes the recolour. The inner painter ends at
    // the closing brace, before the layer is drawn.
    inner.setCompositionMode(QPainter::CompositionMode_SourceIn);
    inner.fillRect(box, *recolour);
  }
  painter.drawImage(QPointF(0, 0), layer);
}

StyledIconBadge::StyledIconBadge(const QColor& badgeColor, double size, IconView* icon,
                                 QWidget* parent)
    : QWidget(parent), _badgeColor(badgeColor), _size(size), _icon(icon) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  const int side = int(std::ceil(_size));
  setFixedSize(side, side);
  // The badge becomes the icon's parent, so the icon is deleted with the badge.
  _icon->setParent(this);
  // Every icon in a badge is painted white; only its alpha shape remains, which is why the styled*
  // methods vary only alphas in effect.
  _icon->setMask(QColor(Qt::white));
}

// Rim width in units: 2.0 from a size of 30 upwards and 1.6 below, so a 28 badge gets 1.6 and a 34
// badge 2.0.
double StyledIconBadge::insetFor(double size) {
  return size >= 30 ? 2.0 : 1.6;
}

// On a light theme the rim is the badge's own lightness less 0.16 (a badge at lightness 0.45 gets
// 0.29); on a dark theme it is fixed at lightness 0.12. Hue and saturation come from the badge
// either way.
QColor StyledIconBadge::rimColor(const QColor& badgeColor, bool lightTheme) {
  const double lightness = badgeColor.toHsl().lightnessF();
  return lightTheme ? tone(badgeColor, lightness - 0.16) : tone(badgeColor, 0.12);
}

QSize StyledIconBadge::sizeHint() const {
  const int side = int(std::ceil(_size));
  return {side, side};
}

void StyledIconBadge::resizeEvent(QResizeEvent*) {
  // Centres the icon, rounding to whole pixels: an 18 icon in a 28 badge sits at (5, 5), in a 34
  // badge at (8, 8).
  const double side = _icon->iconSize();
  _icon->move(int(std::round((_size - side) / 2)), int(std::round((_size - side) / 2)));
}

void StyledIconBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The badge colour is used fully opaque whatever alpha it was given.
  const QColor opaque = [&] {
    QColor c = _badgeColor;
    c.setAlphaF(1.0f);
    return c;
  }();
  const double lightness = opaque.toHsl().lightnessF();
  // The rim is a full disc; the bevelled inner disc drawn next covers all of it but a ring of the
  // inset's width.
  painter.setBrush(rimColor(opaque, appThemeOf(this).isLight()));
  painter.drawEllipse(QRectF(0, 0, _size, _size));

  const double inset = insetFor(_size);
  const QRectF inner(inset, inset, _size - 2 * inset, _size - 2 * inset);
  // Centre at (-0.35, -0.45) of the inner square, radius its side.
  const QPointF centre(inner.center().x() - 0.35 * inner.width() / 2,
                       inner.center().y() - 0.45 * inner.height() / 2);
  QRadialGradient bevel(centre, inner.width());
  // Lighter by 0.12 at the centre, the badge's own lightness at 0.55 of the radius and 0.1 darker
  // at the edge; tone clamps each to [0, 1].
  bevel.setColorAt(0.0, tone(opaque, lightness + 0.12));
  bevel.setColorAt(0.55, tone(opaque, lightness));
  bevel.setColorAt(1.0, tone(opaque, lightness - 0.1));
  painter.setBrush(bevel);
  painter.drawEllipse(inner);

  // A gloss band across the top of the inner disc: for a 28 badge it starts at (7.2, 3.28) and is
  // 13.6 wide and 8.4 high.
  const QRectF gloss(inner.left() + 0.2 * _size, inner.top() + 0.06 * _size,
                     inner.width() - 0.4 * _size, 0.3 * _size);
  // The band's width is 0.6 of the size less twice the inset, so a badge of about 5.3 or less,
  // with inset 1.6, gets no gloss.
  if (gloss.width() > 0) {
    QLinearGradient shine(gloss.topLeft(), gloss.bottomLeft());
    // White at alpha 0x55 at the top of the band fades to fully transparent at its bottom.
    shine.setColorAt(0.0, QColor(255, 255, 255, 0x55));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setBrush(shine);
    // A corner radius of half the band's height gives rounded ends: 4.2 for a 28 badge.
    const double radius = std::min(_size, gloss.height() / 2);
    painter.drawRoundedRect(gloss, radius, radius);
  }
}

}  // namespace zorvathan
