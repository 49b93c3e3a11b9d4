// FluidSynth, opened when a script first plays MIDI or music from notes.
#pragma once
#include <fluidsynth.h>

#include <QString>

namespace vks::sound {

struct FluidApi {
    fluid_settings_t* (*new_settings)();
    void (*delete_settings)(fluid_settings_t*);
    int (*settings_setstr)(fluid_settings_t*, const char*, const char*);
    int (*settings_setnum)(fluid_settings_t*, const char*, double);
    int (*settings_setint)(fluid_settings_t*, const char*, int);
    fluid_synth_t* (*new_synth)(fluid_settings_t*);
    void (*delete_synth)(fluid_synth_t*);
    int (*synth_sfload)(fluid_synth_t*, const char*, int);
    int (*synth_noteon)(fluid_synth_t*, int, int, int);
    int (*synth_noteoff)(fluid_synth_t*, int, int);
    int (*synth_program_change)(fluid_synth_t*, int, int);
    int (*synth_all_notes_off)(fluid_synth_t*, int);
    int (*synth_all_sounds_off)(fluid_synth_t*, int);
    int (*synth_system_reset)(fluid_synth_t*);
    int (*synth_write_s16)(fluid_synth_t*, int, void*, int, int, void*, int, int);
    fluid_audio_driver_t* (*new_audio_driver)(fluid_settings_t*, fluid_synth_t*);
    void (*delete_audio_driver)(fluid_audio_driver_t*);
    fluid_player_t* (*new_player)(fluid_synth_t*);
    void (*delete_player)(fluid_player_t*);
    int (*player_add_mem)(fluid_player_t*, const void*, size_t);
    int (*player_play)(fluid_player_t*);
    int (*player_stop)(fluid_player_t*);
    int (*player_join)(fluid_player_t*);
    int (*player_seek)(fluid_player_t*, int);
    int (*player_get_status)(fluid_player_t*);
    int (*player_get_current_tick)(fluid_player_t*);
    int (*player_set_loop)(fluid_player_t*, int);
    int (*player_set_tick_callback)(fluid_player_t*, handle_midi_tick_func_t, void*);
};

// The functions; null when FluidSynth cannot be loaded (*why says why).
const FluidApi* fluidApi(QString* why = nullptr);

// The General MIDI sound font: $VAKUSU_SOUNDFONT, else the system's default;
// empty when none is installed.
QString soundFontPath();

}  // namespace vks::sound
