// GStreamer, opened when a script first plays a sound or a video, so that
// starting any other script does not load it and all it depends on.
#pragma once
#include <gst/gst.h>

#include <QString>

namespace vks::sound {

struct GstApi {
    gboolean (*init_check)(int*, char***, GError**);
    GstElement* (*element_factory_make)(const gchar*, const gchar*);
    GstStateChangeReturn (*element_set_state)(GstElement*, GstState);
    GstStateChangeReturn (*element_get_state)(GstElement*, GstState*, GstState*, GstClockTime);
    gboolean (*element_query_position)(GstElement*, GstFormat, gint64*);
    gboolean (*element_query_duration)(GstElement*, GstFormat, gint64*);
    gboolean (*element_seek_simple)(GstElement*, GstFormat, GstSeekFlags, gint64);
    gboolean (*element_send_event)(GstElement*, GstEvent*);
    GstEvent* (*event_new_eos)();
    GstBus* (*element_get_bus)(GstElement*);
    GstMessage* (*bus_pop)(GstBus*);
    GstMessage* (*bus_timed_pop_filtered)(GstBus*, GstClockTime, GstMessageType);
    void (*message_parse_error)(GstMessage*, GError**, gchar**);
    void (*message_parse_tag)(GstMessage*, GstTagList**);
    gboolean (*tag_list_get_string)(const GstTagList*, const gchar*, gchar**);
    gboolean (*tag_list_get_uint)(const GstTagList*, const gchar*, guint*);
    void (*mini_object_unref)(GstMiniObject*);
    void (*object_unref)(gpointer);
    GstElement* (*parse_bin_from_description)(const gchar*, gboolean, GError**);
    gchar* (*filename_to_uri)(const gchar*, GError**);
    GstCaps* (*pad_get_current_caps)(GstPad*);
    GstStructure* (*caps_get_structure)(const GstCaps*, guint);
    gboolean (*structure_get_int)(const GstStructure*, const gchar*, gint*);
    void (*bus_set_sync_handler)(GstBus*, GstBusSyncHandler, gpointer, GDestroyNotify);
    void (*element_call_async)(GstElement*, GstElementCallAsyncFunc, gpointer, GDestroyNotify);
    void (*object_set)(gpointer, const gchar*, ...);
    void (*object_get)(gpointer, const gchar*, ...);
    void (*signal_emit_by_name)(gpointer, const gchar*, ...);
    void (*free)(gpointer);
    void (*error_free)(GError*);
    // Pictures of videos (appsink's signals) and the speed of play.
    gulong (*signal_connect_data)(gpointer, const gchar*, GCallback, gpointer, GClosureNotify, GConnectFlags);
    GstBuffer* (*sample_get_buffer)(GstSample*);
    GstCaps* (*sample_get_caps)(GstSample*);
    gboolean (*buffer_map)(GstBuffer*, GstMapInfo*, GstMapFlags);
    void (*buffer_unmap)(GstBuffer*, GstMapInfo*);
    gboolean (*element_seek)(GstElement*, gdouble, GstFormat, GstSeekFlags, GstSeekType, gint64, GstSeekType, gint64);
    GstElement* (*bin_get_by_name)(GstBin*, const gchar*);
    GstElementFactory* (*element_factory_find)(const gchar*);
    // Whether an element of that name can be made (its plug-in is there).
    bool has(const char* element) const {
        GstElementFactory* f = element_factory_find(element);
        if (f) object_unref(f);
        return f != nullptr;
    }
};

// The functions, GStreamer initialised; null when it cannot be loaded (*why says why).
const GstApi* gstApi(QString* why = nullptr);

}  // namespace vks::sound
