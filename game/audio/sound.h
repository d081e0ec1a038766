// Sound effects: the ids every module plays and the life of the audio device.
// Effects are Ogg Vorbis members "ogg/<file>" of the data archive, loaded on
// their first play and decoded a device block at a time on the main thread;
// SDL's audio thread only mixes the decoded blocks. Without an audio device
// every call here does nothing and the game runs silent.
#pragma once

enum SoundId {
  SOUND_BOARD_SLIDE = 0,
  SOUND_PIECE_DISAPPEAR = 1,
  SOUND_PIECE_RETURN = 2,
  SOUND_SCORE_SHOW = 3,
  SOUND_PUZZLE_COMPLETE = 4,
  SOUND_CLICK = 5,
  SOUND_INCORRECT_NUMBER = 6,
  SOUND_PIECE_EMERGE = 7,
  SOUND_PIECE_PLACE1 = 8,  // the placement sounds are ids 8 to 13: SOUND_PIECE_PLACE1 + rand() % 6
  SOUND_PIECE_PLACE2 = 9,
  SOUND_PIECE_PLACE3 = 10,
  SOUND_PIECE_PLACE4 = 11,
  SOUND_PIECE_PLACE5 = 12,
  SOUND_PIECE_PLACE6 = 13,
  SOUND_SCORE_LOG = 14,
  SOUND_TRY_AGAIN = 15,  // a piece dropped on a space that is not its own
  SOUND_COUNT = 16
};

// The archive folder of the effects and each effect's file name in it, by id;
// the data generator writes exactly these members ("ogg/click.ogg", ...).
constexpr const char *SOUND_FOLDER = "ogg";
constexpr const char *SOUND_FILE_NAMES[SOUND_COUNT] = {
    "board_slide.ogg",  "piece_disappear.ogg",  "piece_return.ogg", "score_show.ogg",
    "puzzle_complete.ogg", "click.ogg",         "incorrect_number.ogg", "piece_emerge.ogg",
    "piece_place1.ogg", "piece_place2.ogg",     "piece_place3.ogg", "piece_place4.ogg",
    "piece_place5.ogg", "piece_place6.ogg",     "score_log.ogg",    "try_again.ogg",
};

// Start-up, after the font: opens the audio device (44.1 kHz, signed 16-bit
// stereo, 4096-frame blocks), paused. 1, or -1 when there is no usable device;
// the game then stays silent. Main thread.
int audio_init();
// The gain of every effect, limited to 0..128 (128 leaves samples unchanged).
void audio_set_volume(int volume);
// Starts the device's playback; nothing without a device.
void audio_unpause();
// Exit handler: closes the device, every decoder, and frees every decoded
// block and cached sound file. Safe when audio_init failed or never ran.
void audio_shutdown();

// Once per tick on the main thread (and before a blocking screen transition):
// starts the requested effects, decodes ahead every playing one and retires
// those that have finished.
void sound_update();
// Asks for an effect at the next sound_update; any id outside 0..SOUND_COUNT - 1 and any
// call without a device is ignored. Main thread only.
void sound_play(int id);
