/*
 * Loads the FluidSynth functions on first use and finds a General MIDI sound font. fluidApi binds
 * every entry of FluidApi through libraryTable, so the symbol lookup and the silencing of the
 * library's log run once per process, and later calls get the same table or the same failure.
 * soundFontPath only checks for files and opens nothing.
 */
#include "media/sound/fluid_api.h"

#include <QFileInfo>

#include "media/sound/library_table.h"

namespace vks::sound {

const FluidApi* fluidApi(QString* why) {
    static LazyLibrary library{{"fluidsynth", 3}, {"libfluidsynth", -1}};
    // The fill returns false only when a symbol is missing, and libraryTable then reports the
    // library's own error, so the third parameter is never set.
    return libraryTable<FluidApi>(library, [](Binder& get, FluidApi& api, QString*) {
        get(api.new_settings, "new_fluid_settings");
        get(api.delete_settings, "delete_fluid_settings");
        get(api.settings_setstr, "fluid_settings_setstr");
        get(api.settings_setnum, "fluid_settings_setnum");
        get(api.settings_setint, "fluid_settings_setint");
        get(api.new_synth, "new_fluid_synth");
        get(api.delete_synth, "delete_fluid_synth");
        get(api.synth_sfload, "fluid_synth_sfload");
        get(api.synth_noteon, "fluid_synth_noteon");
        get(api.synth_noteoff, "fluid_synth_noteoff");
        get(api.synth_program_change, "fluid_synth_program_change");
        get(api.synth_all_notes_off, "fluid_synth_all_notes_off");
        get(api.synth_all_sounds_off, "fluid_synth_all_sounds_off");
        get(api.synth_system_reset, "fluid_synth_system_reset");
        get(api.synth_write_s16, "fluid_synth_write_s16");
        get(api.new_audio_driver, "new_fluid_audio_driver");
        get(api.delete_audio_driver, "delete_fluid_audio_driver");
        get(api.new_player, "new_fluid_player");
        get(api.delete_player, "delete_fluid_player");
        get(api.player_add_mem, "fluid_player_add_mem");
        get(api.player_play, "fluid_player_play");
        get(api.player_stop, "fluid_player_stop");
        get(api.player_join, "fluid_player_join");
        get(api.player_seek, "fluid_player_seek");
        get(api.player_get_status, "fluid_player_get_status");
        get(api.player_get_current_tick, "fluid_player_get_current_tick");
        get(api.player_set_loop, "fluid_player_set_loop");
        get(api.player_set_tick_callback, "fluid_player_set_tick_callback");
        // The log setter is bound into a local rather than the table because it is needed only
        // here; it goes through the same Binder, so a missing symbol still leaves the table
        // incomplete.
        fluid_log_function_t (*setLog)(int, fluid_log_function_t, void*) = nullptr;
        get(setLog, "fluid_set_log_function");
        // Checked before setLog is called, because setLog is null when its symbol was not found.
        if (!get.complete()) return false;
        // The library's own notes (a missing audio server, ...) would reach the
        // script's terminal; failures are reported through our own messages.
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) setLog(level, nullptr, nullptr);
        return true;
    }, why);
}

QString soundFontPath() {
    const QString chosen = qEnvironmentVariable("VAKUSU_SOUNDFONT");
    // A set variable that names a missing file gives empty; the system paths below are tried only
    // when the variable is unset or empty.
    if (!chosen.isEmpty()) return QFileInfo::exists(chosen) ? chosen : QString();
    // Tried in order, and the first file that exists wins.
    for (const char* candidate : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                  "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/soundfonts/default.sf2"}) {
        const QString path = QString::fromLatin1(candidate);
        if (QFileInfo::exists(path)) return path;
    }
    return QString();
}

}  // namespace vks::sound
