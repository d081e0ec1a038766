// The credits screen: the heading's flight, the credit rows and the release
// data.
#include "game/screens/credits.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "game/base/text.h"
#include "game/display/draw.h"
#include "game/display/render_queue.h"
#include "game/display/video.h"
#include "game/images/font.h"
#include "game/images/image.h"
#include "game/input/input.h"
#include "game/resources/archive.h"
#include "game/screens/title.h"
#include "game/shell/screen.h"

namespace {

// Seven pictures fill the slots exactly: 0 and 1 are the top and middle of the closing stack, 2 to
// 5 the badges, 6 the bottom of the stack.
constexpr int CREDITS_PICTURE_COUNT = 7;
// Indexes into the pictures (file number - 1).
constexpr int PIC_TOP = 0, PIC_MIDDLE = 1, PIC_BOTTOM = 6;
constexpr int PIC_BADGE = 2;  // four badges from here, left to right
constexpr int BADGE_COUNT = 4;

constexpr int HOME_X = 30, HOME_Y = 14;  // the heading's place on the title screen
constexpr int FLIGHT_STEPS = 25, RISE_STEPS = 40, HOME_STEPS = 10;
constexpr int RISEN_Y = 100;
constexpr int LOW_BOTTOM = 500;  // the heading's bottom edge while it waits
constexpr int WAIT_TICKS = 40;
constexpr int ROW_MARGIN = 40;   // names start this far left of the heading, captions end this far right

constexpr int VERSION_Y = 194;
constexpr int STACK_BOTTOM = 597, STACK_GAP = 5;
constexpr int BADGE_ROW_WIDTH = 506, BADGE_BOTTOM = 550, BADGE_GAP = 10;
constexpr int DEVELOPED_BASE = 543;

constexpr uint8_t LIGHT[3] = {235, 235, 235};
constexpr uint8_t WHITE[3] = {255, 255, 255};

// ROLLED is set when the rise starts and stays set once the heading is up. Starting the flight
// home clears it and sets LEAVING in the same step, so the two are not set together.
enum : uint32_t {
  FLAG_REDRAW = 0x01,
  FLAG_ROLLED = 0x02,
  FLAG_LEAVING = 0x04,
};

enum NameColour { NO_NAME, COLOUR_A, COLOUR_B };

struct CreditRow {
  int y;
  const char *caption;
  int name;  // index of the credited name, -1 for none
  NameColour colour;
};

// The y values are fixed screen positions, not offsets from the heading; draw_rows compares them
// with the heading's bottom edge to decide which rows show.
constexpr CreditRow ROWS[] = {
    {260, "Concept / Design", 0, COLOUR_B}, {280, "Art", -1, NO_NAME},   {320, "Programming", 1, COLOUR_A},
    {340, "Sound", -1, NO_NAME},           {360, "Art", -1, NO_NAME},
};

struct CreditsState {
  Image *pictures[CREDITS_PICTURE_COUNT];
  char *names[2];  // owned, never none after load
  char *version;   // owned, "Version <release>"
  ImageSlide logo;
  uint32_t flags;
  int wait;
  uint8_t colour_a[3], colour_b[3];  // pulse colours; their green (0 to 128) sets the drawn name colour
  int pulse;
};

CreditsState credits;

// The release text's first line (or the whole of it), without its line end.
char *first_line(const char *text) {
  // Stopping at either \r or \n keeps a carriage return out of the line when the text has CRLF
  // line ends. Null text gives an empty string, not null.
  size_t length = text ? strcspn(text, "\r\n") : 0;
  char *line = static_cast<char *>(malloc(length + 1));
  if (!line) return nullptr;
  if (length) memcpy(line, text, length);
  line[length] = '\0';
  return line;
}

// Missing release texts leave the lines empty rather than stopping the game.
void read_release_data() {
  // Must start as null, because archive_read_text passes the pointer to realloc. A short read (-2)
  // still leaves a block here, so the text is freed whether or not it is used.
  char *text = nullptr;
  bool have_names = archive_read_text(&text, "credits.txt") >= 0;
  credits.names[0] = first_line(have_names ? text : "");
  // The second name starts after the first \n: "Ann\r\nBob" gives "Ann" and "Bob". A text with one
  // line gives an empty second name.
  const char *second = have_names && text ? strchr(text, '\n') : nullptr;
  credits.names[1] = first_line(second ? second + 1 : "");
  free(text);
  text = nullptr;
  bool have_version = archive_read_text(&text, "version.txt") >= 0;
  char *version = first_line(have_version ? text : "");
  free(text);
  text_format(&credits.version, "Version %s", version ? version : "");
  free(version);
}

Image *heading() { return title_heading(); }

bool arrived() { return credits.logo.flags & SLIDE_ARRIVED; }

int width_of(const char *text) {
  int width = 0;
  text_measure(text, &width, nullptr, nullptr);
  return width;
}

// The two greens move in opposite directions and add up to 128. From a = 0 and b = 128, a reaches
// 128 after 128 calls and the step turns to -1; 128 calls later b is back at 128 and it turns
// again. The test comes after the step, so the starting 128 does not turn it at once.
void pulse_colours() {
  credits.colour_a[1] = static_cast<uint8_t>(credits.colour_a[1] + credits.pulse);
  credits.colour_b[1] = static_cast<uint8_t>(credits.colour_b[1] - credits.pulse);
  if (credits.colour_a[1] == 128 || credits.colour_b[1] == 128) credits.pulse = -credits.pulse;
}

// A name's colour from its pulse (0 to 128): from gold (255, 224, 0) to pale
// yellow (255, 255, 128), at least 4.5:1 against the sky behind the names.
void name_colour(const uint8_t pulse[3], uint8_t out[3]) {
  const int g = pulse[1];
  out[0] = 255;
  // Multiplying before dividing keeps the integer steps: a pulse of 64 gives 224 + 1984 / 128 =
  // 239, while 31 / 128 alone would be 0.
  out[1] = static_cast<uint8_t>(224 + g * 31 / 128);
  out[2] = static_cast<uint8_t>(g);
}

void draw_rows(const Image *logo) {
  int bottom = credits.logo.y + logo->height;
  int right = credits.logo.x + logo->width + ROW_MARGIN;
  int left = credits.logo.x - ROW_MARGIN;
  for (const CreditRow &row : ROWS) {
    // Rows come into view from the lowest up as the heading rises past them: with its bottom edge
    // at 350 only the row at 360 is drawn.
    if (row.y <= bottom) continue;
    text_draw(row.caption, right - width_of(row.caption), row.y, LIGHT, TEXT_ERASE_NEXT);
    if (row.name >= 0) {
      uint8_t colour[3];
      name_colour(row.colour == COLOUR_A ? credits.colour_a : credits.colour_b, colour);
      text_draw(credits.names[row.name], left, row.y, colour, TEXT_ERASE_NEXT);
    }
  }
}

// The closing lines, once the heading is up: version, tools and thanks.
void draw_footer() {
  text_draw(credits.version, 0, VERSION_Y, LIGHT, TEXT_CENTER | TEXT_ERASE_NEXT);
  Image *bottom = credits.pictures[PIC_BOTTOM], *middle = credits.pictures[PIC_MIDDLE], *top = credits.pictures[PIC_TOP];
  // The stack is built upwards from its lowest edge. With a bottom picture 20 high and a middle
  // one 30 high, they are drawn at y 577 and 542. A missing picture takes no space.
  int edge = STACK_BOTTOM;
  for (Image *picture : {bottom, middle, top}) {
    if (!picture) continue;
    image_draw(picture, center_x(picture->width), edge - picture->height, true);
    edge -= picture->height + STACK_GAP;
  }
  // The row's start comes from a fixed width, so a missing badge moves the later ones left without
  // centring the row again.
  int x = center_x(BADGE_ROW_WIDTH);
  for (int i = 0; i < BADGE_COUNT; ++i) {
    Image *badge = credits.pictures[PIC_BADGE + i];
    if (!badge) continue;
    image_draw(badge, x, BADGE_BOTTOM - badge->height, true);
    x += badge->width + BADGE_GAP;
  }
  Image *last_badge = credits.pictures[PIC_BADGE + BADGE_COUNT - 1];
  // Places the label 7 pixels above the last badge's top edge, since the badges stand on 550.
  int label_y = DEVELOPED_BASE - (last_badge ? last_badge->height : 0);
  text_draw("Developed using", 0, label_y, WHITE, TEXT_CENTER | TEXT_ERASE_NEXT);
}

}  // namespace

int credits_load() {
  read_release_data();
  return imageset_load(credits.pictures, CREDITS_PICTURE_COUNT, "credits/");
}

void credits_unload() {
  imageset_free(credits.pictures, CREDITS_PICTURE_COUNT);
  for (char *&name : credits.names) {
    free(name);
    name = nullptr;
  }
  free(credits.version);
  credits.version = nullptr;
  // Drops the pointer to the heading, which comes from the title screen and so is not freed here.
  credits.logo = ImageSlide();
}

void credits_enter() {
  Image *logo = heading();
  int w = logo ? logo->width : 0, h = logo ? logo->height : 0;
  // The target y puts the heading's bottom edge at 500 whatever its height: 120 high, it stops at
  // y 380.
  slide_start(&credits.logo, logo, HOME_X, HOME_Y, center_x(w), LOW_BOTTOM - h, FLIGHT_STEPS);
  // A plain assignment, so ROLLED and LEAVING from an earlier visit are cleared too.
  credits.flags = FLAG_REDRAW;
  credits.wait = WAIT_TICKS;
  const uint8_t a[3] = {255, 0, 0}, b[3] = {255, 128, 0};
  memcpy(credits.colour_a, a, 3);
  memcpy(credits.colour_b, b, 3);
  credits.pulse = 1;
}

void credits_input() {
  slide_step(&credits.logo);
  // Arrival without ROLLED means one of two things: the heading is home again (LEAVING), or it is
  // waiting at the low point. The wait counts down only in the second case, so the flight's length
  // does not shorten it.
  if (!(credits.flags & FLAG_ROLLED) && arrived()) {
    if (credits.flags & FLAG_LEAVING) {
      screen_request(SCREEN_TITLE);
    } else if (--credits.wait == 0) {
      slide_start(&credits.logo, credits.logo.image, credits.logo.x, credits.logo.y, credits.logo.x, RISEN_Y,
                  RISE_STEPS);
      credits.flags |= FLAG_ROLLED;
    }
  }
  // During the flight home further clicks and keys are ignored, so the slide cannot be restarted.
  if (credits.flags & FLAG_LEAVING) return;
  pulse_colours();
  if (any_key_pressed() || mouse_clicked(1)) {
    if ((credits.flags & FLAG_ROLLED) && arrived()) {
      slide_start(&credits.logo, credits.logo.image, credits.logo.x, credits.logo.y, HOME_X, HOME_Y, HOME_STEPS);
      // Clearing ROLLED hides the rows and footer, and lets the arrival test above request the
      // title screen once the heading is home.
      credits.flags = (credits.flags & ~FLAG_ROLLED) | FLAG_LEAVING;
    } else {
      int w = credits.logo.image ? credits.logo.image->width : 0;
      // Aims at the centred x, not the current one, because a press during the first flight finds
      // the heading still on its way across. A press during the rise also comes here.
      slide_start(&credits.logo, credits.logo.image, credits.logo.x, credits.logo.y, center_x(w), RISEN_Y, RISE_STEPS);
      credits.flags |= FLAG_ROLLED;
      slide_finish(&credits.logo);
    }
  }
}

void credits_draw() {
  // The background is drawn once per visit; the heading and texts are queued again on each draw.
  if (credits.flags & FLAG_REDRAW) {
    if (Image *background = title_background()) image_draw_background(background, 0, 0);
    RectCommand all = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    render_queue_add(CMD_RESTORE, &all);
    credits.flags &= ~FLAG_REDRAW;
  }
  Image *logo = credits.logo.image;
  if (!logo) return;
  image_draw(logo, credits.logo.x, credits.logo.y, true);
  if (!(credits.flags & FLAG_ROLLED)) return;
  draw_rows(logo);
  if (arrived()) draw_footer();
}

const char *credits_name(int i) { return i == 0 || i == 1 ? credits.names[i] : nullptr; }
const char *credits_version() { return credits.version; }
int credits_logo_x() { return credits.logo.x; }
int credits_logo_y() { return credits.logo.y; }
bool credits_rolled() { return credits.flags & FLAG_ROLLED; }
bool credits_leaving() { return credits.flags & FLAG_LEAVING; }
// True at the end of any slide, including the low waiting point and home; combine it with
// credits_rolled to tell that the rise is over.
bool credits_logo_arrived() { return arrived(); }
int credits_green_a() { return credits.colour_a[1]; }
int credits_green_b() { return credits.colour_b[1]; }
