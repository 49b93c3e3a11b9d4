#include "media/sound/fluid_api.h"

#include <QFileInfo>
#include <mutex>

#include "platform/lazy_library.h"

namespace vks::sound {

const FluidApi* fluidApi(QString* why) {
    static LazyLibrary library{{"fluidsynth", 3}, {"libfluidsynth", -1}};
    static FluidApi api{};
    static bool ready = false;
    static QString failure;
    static std::once_flag once;
    std::call_once(once, [] {
        bool all = true;
        auto get = [&](auto& slot, const char* name) {
            slot = library.resolve<std::remove_reference_t<decltype(slot)>>(name);
            if (!slot) all = false;
        };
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
        get(api.player_seek, "fluid_player_seek");
        get(api.player_get_status, "fluid_player_get_status");
        get(api.player_get_current_tick, "fluid_player_get_current_tick");
        get(api.player_set_loop, "fluid_player_set_loop");
        get(api.player_set_tick_callback, "fluid_player_set_tick_callback");
        auto setLog = library.resolve<fluid_log_function_t (*)(int, fluid_log_function_t, void*)>(
            "fluid_set_log_function");
        if (!all || !setLog) {
            failure = library.error();
            return;
        }
        // The library's own notes (a missing audio server, ...) would reach the
        // script's terminal; failures are reported through our own messages.
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) setLog(level, nullptr, nullptr);
        ready = true;
    });
    if (!ready && why) *why = failure;
    return ready ? &api : nullptr;
}

QString soundFontPath() {
    const QString chosen = qEnvironmentVariable("VAKUSU_SOUNDFONT");
    if (!chosen.isEmpty()) return QFileInfo::exists(chosen) ? chosen : QString();
    for (const char* candidate : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                  "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/soundfonts/default.sf2"}) {
        const QString path = QString::fromLatin1(candidate);
        if (QFileInfo::exists(path)) return path;
    }
    return QString();
}

}  // namespace vks::sound
