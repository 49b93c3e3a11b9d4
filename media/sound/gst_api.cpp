/*
 * Loads GStreamer's functions, and the GLib and GObject ones reached through it, on first use,
 * then initialises GStreamer. Through libraryTable the binding and gst_init_check run once per
 * process, so every later call returns the same table, or null with the same reason, without
 * trying again.
 */
#include "media/sound/gst_api.h"

#include "media/sound/library_table.h"

namespace vks::sound {

const GstApi* gstApi(QString* why) {
    static LazyLibrary library{{"gstreamer-1.0", 0}, {"libgstreamer-1.0", -1}};
    // Functions of GLib and GObject are found through GStreamer, which needs them.
    return libraryTable<GstApi>(library, [](Binder& get, GstApi& api, QString* failure) {
        get(api.init_check, "gst_init_check");
        get(api.element_factory_make, "gst_element_factory_make");
        get(api.element_set_state, "gst_element_set_state");
        get(api.element_get_state, "gst_element_get_state");
        get(api.element_query_position, "gst_element_query_position");
        get(api.element_query_duration, "gst_element_query_duration");
        get(api.element_seek_simple, "gst_element_seek_simple");
        get(api.element_send_event, "gst_element_send_event");
        get(api.event_new_eos, "gst_event_new_eos");
        get(api.element_get_bus, "gst_element_get_bus");
        get(api.bus_pop, "gst_bus_pop");
        get(api.bus_timed_pop_filtered, "gst_bus_timed_pop_filtered");
        get(api.message_parse_error, "gst_message_parse_error");
        get(api.message_parse_tag, "gst_message_parse_tag");
        get(api.tag_list_get_string, "gst_tag_list_get_string");
        get(api.tag_list_get_uint, "gst_tag_list_get_uint");
        get(api.mini_object_unref, "gst_mini_object_unref");
        get(api.object_unref, "gst_object_unref");
        get(api.parse_bin_from_description, "gst_parse_bin_from_description");
        get(api.filename_to_uri, "gst_filename_to_uri");
        get(api.pad_get_current_caps, "gst_pad_get_current_caps");
        get(api.caps_get_structure, "gst_caps_get_structure");
        get(api.structure_get_int, "gst_structure_get_int");
        get(api.bus_set_sync_handler, "gst_bus_set_sync_handler");
        get(api.element_call_async, "gst_element_call_async");
        get(api.object_set, "g_object_set");
        get(api.object_get, "g_object_get");
        get(api.signal_emit_by_name, "g_signal_emit_by_name");
        get(api.free, "g_free");
        get(api.error_free, "g_error_free");
        get(api.signal_connect_data, "g_signal_connect_data");
        get(api.sample_get_buffer, "gst_sample_get_buffer");
        get(api.sample_get_caps, "gst_sample_get_caps");
        get(api.buffer_map, "gst_buffer_map");
        get(api.buffer_unmap, "gst_buffer_unmap");
        get(api.element_seek, "gst_element_seek");
        get(api.bin_get_by_name, "gst_bin_get_by_name");
        get(api.element_factory_find, "gst_element_factory_find");
        // Stops before init_check is called, because it is null when its symbol is missing;
        // libraryTable then takes the reason from the library's error.
        if (!get.complete()) return false;
        GError* error = nullptr;
        // Null argc and argv initialise GStreamer without any command-line arguments; on failure
        // the GError's message becomes the reason, or just the word GStreamer when no error came
        // back.
        if (!api.init_check(nullptr, nullptr, &error)) {
            *failure = error ? QString::fromUtf8(error->message) : QStringLiteral("GStreamer");
            // The caller owns the GError, so it is freed once its message has been copied into the
            // QString.
            if (error) api.error_free(error);
            return false;
        }
        // Reached only with every function bound and GStreamer initialised, which is the one case
        // where libraryTable marks the table ready.
        return true;
    }, why);
}

}  // namespace vks::sound
