// The deck of face-down cards the pieces of deck puzzles wait in, the card
// slots and their turning animation, pulling a piece off the top card, and
// the keypad with its answer entry and flying digits (keypad puzzles). Main
// thread only.
#pragma once
#include <cstdint>

#include "game/images/image.h"

struct Button;
struct Piece;
struct PtrList;
struct PuzzleState;

// The shuffled draw order over the pieces that wait in the deck.
struct Deck {
  PtrList *pieces;  // not owning: the pieces belong to the PuzzleState
  int *order;       // a permutation of the piece indices
  int capacity;     // entries allocated in order
  int position;     // pieces of the current permutation drawn so far
};

Deck *deck_create();
void deck_free(Deck *deck);
// Appends the piece and swaps it to a random place of the order, which stays
// a uniformly shuffled permutation. 1, or -1 when memory runs out.
int deck_add(Deck *deck, Piece *piece);
// The next piece of the current permutation; after the last one a new
// permutation starts. None when the deck is empty.
Piece *deck_draw(Deck *deck);
// Empties the piece list; the position stays.
void deck_clear(Deck *deck);
int deck_size(const Deck *deck);

// Card slots.
enum { SLOT_TOP = 0, SLOT_SECOND = 1, SLOT_THIRD = 2, SLOT_LEAVING = 3, SLOT_COUNT = 4 };
constexpr int TURN_PHASE_DONE = 10;   // phase at which a turn ends at once (one card left)
constexpr int BUSY_AFTER_REVEAL = 15; // ticks the cards show blank faces after a correct answer
constexpr int RETURN_HIDE_TICKS = 10; // a piece sent back to the deck hides after this long

// Moves the cards one place forward without animation (next button, placing
// a dealt piece, revealing a keypad piece). Never puts one piece in two slots.
void deck_turn_forward(PuzzleState *state);
// The next button's action (key Space): turns the deck with its animation,
// sending a piece that lies free on the table back into the deck: it hides
// after RETURN_HIDE_TICKS and meanwhile can be neither held nor placed.
void deck_turn(PuzzleState *state);
// A click on the deck in picture puzzles: pulls the top card's piece when the
// point lies on the top card and no piece lies free on the table. 1 when a
// piece was pulled, else 0.
int deck_pull(PuzzleState *state, int x, int y);
// Keypad puzzles, after a correct answer (and the developer key): the top
// card's piece grows out of the card and the cards move forward.
void deck_reveal_top(PuzzleState *state);
// The per-tick turning animation and the pulled-card check (engine tick).
void deck_step(PuzzleState *state);
// Queues the pile, the cards' faces, the leaving card, the answer digits and
// the "Try again" on the answer line.
void deck_draw_cards(PuzzleState *state);

// The typed answer of the keypad puzzles.
enum : uint32_t {
  ANSWER_SUBMITTED = 0x01,
  ANSWER_ARRIVED = 0x02,    // submitted and every digit at rest
  ANSWER_CORRECT = 0x04,
  ANSWER_SCATTERING = 0x08,
  ANSWER_BARRED = 0x10,     // refuses keys until the scattered digits are gone
};
constexpr int ANSWER_CAPACITY = 4;
constexpr int ANSWER_SLIDE_STEPS = 10;
constexpr int RETRY_SHOW_TICKS = 50;  // "Try again" stays 1 s after a wrong answer

struct AnswerEntry {
  int x, y;                // where the first typed digit lands
  int slide_to_x, slide_to_y;
  uint32_t flags;          // ANSWER_*
  Image **digits;          // ten digit pictures, not owned
  ImageSlide *slides;      // one per digit place
  char *text;              // the typed digits, capacity + 1 characters
  int capacity;
  int retry_ticks;         // "Try again" shows while this counts down
};

AnswerEntry *answer_create(int capacity);
void answer_free(AnswerEntry *entry);
// Empty text, every slide idle, flags 0 (a "Try again" still showing stays).
void answer_reset(AnswerEntry *entry);
// Types digit d, flying from the key button's centre to its place. Refused
// while submitted or barred, when full, and for a first digit 0.
void answer_type(AnswerEntry *entry, const Button *key, int d);
// Takes the last digit off (its slide counts as at rest). Refused while barred.
void answer_erase(AnswerEntry *entry);
// Checks the typed value against `answer` and sends the digits to the card.
void answer_submit(AnswerEntry *entry, int answer);
// Sends the digits off to random points of the screen border.
void answer_scatter(AnswerEntry *entry);
// One tick of the digits: arrival after a submit, reset after a scatter; and
// of the "Try again" notice.
void answer_step(AnswerEntry *entry);
// Every slide at rest (an erased digit's slide counts as at rest).
bool answer_at_rest(const AnswerEntry *entry);

// Keypad values: 0 to 9 type that digit, these two erase and submit.
constexpr int KEYPAD_ERASE = 10;
constexpr int KEYPAD_SUBMIT = 11;
// Adds the 12 keypad buttons to the state's buttons and maps the keyboard's
// digit keys (main block and numeric keypad), Backspace, Return and Enter to
// them, so typing works exactly like clicking.
void keypad_add_buttons(PuzzleState *state);
// The submit key's work: submits the typed answer for the top card's piece
// when there is one, the deck stands still and something was typed.
void keypad_submit(PuzzleState *state);
// The verdict step of the engine tick: reveal on a correct answer; on a wrong
// one scatter with sound 6, bar the keypad, count it in the state's
// keypad_errors and show "Try again" for RETRY_SHOW_TICKS.
void keypad_step(PuzzleState *state);
