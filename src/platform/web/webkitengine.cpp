// The web engine over WebKitGTK 4.1: one web view in an off-screen GTK window, its pixels taken
// by snapshots (the compositor's off-screen pixbufs come back blank), input as synthesised GDK
// events, and the GLib main context run within each tick's budget on the calling (main) thread.
#include "platform/web/webengine.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs one WebKitGTK view in an off-screen window and exposes it as a table of plain functions.
// All state sits in the single object e, without locks, so the table, the signal handlers and the
// GLib callbacks belong on one thread. systemInit must succeed before create, and create before
// input has an effect. Input calls build GDK events and mark a snapshot as wanted; tick runs the
// GLib loop, in which WebKit's signals and finished snapshots arrive, and then asks for the next
// picture. Snapshots fill e.pixels, which render hands out, and everything reported outward goes
// through send to the partner.
struct Engine {
    bool tried = false;
    bool ready = false;
    std::string failure;
    std::string allowedHosts;
    WebKitWebContext* context = nullptr;
    SoupSession* session = nullptr;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    WebPartnerFn partner = nullptr;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    int pixelWidth = 0, pixelHeight = 0;
    // At most one snapshot is under way; a request made meanwhile only sets snapshotWanted, which
    // a later tick picks up.
    bool snapshotPending = false;
    bool snapshotWanted = false;
    int64_t lastSnapshotMs = 0;
    // Set by onLoadFailed and read when the load finishes, because WebKit reports the failure
    // first and the finish afterwards.
    bool loadCancelled = false;
    // The one challenge awaiting authorize; a reference is held until it is answered, cancelled or
    // displaced by a newer one.
    WebKitAuthenticationRequest* auth = nullptr;
    // Shared by all fetches started since the last resetDataDestroy, so that one cancel stops them
    // together.
    GCancellable* fetch = nullptr;
    int pointerX = 0, pointerY = 0;
    // The last kind reported; -1 matches no kind, so the first tick of a new view reports its
    // cursor.
    int cursorKind = -1;
};
Engine e;

// The longest pause between pictures on a ticking view, so that animations show without any input;
// wanted snapshots do not wait for it.
constexpr int64_t kSnapshotEveryMs = 50;

// Taken from the steady clock, so a change of the system time neither stretches a tick's budget
// nor stalls the snapshots.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Null strings become "", which keeps the promise of WebEvent. The event lives on this stack, so a
// partner must copy whatever it needs after the call.
void send(int kind, const char* url, int value, const char* text) {
    if (!e.partner) return;
    const WebEvent ev{url ? url : "", value, text ? text : ""};
    e.partner(kind, &ev);
}

// The text belongs to the view and may change with its next navigation; a caller that keeps it
// takes a copy, as challengeUrl does.
const char* viewUrl() {
    const char* uri = e.view ? webkit_web_view_get_uri(e.view) : nullptr;
    return uri ? uri : "";
}

void snapshotDone(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    // Cleared before the early returns: if it stayed set after a failed snapshot, requestSnapshot
    // would never start another one.
    e.snapshotPending = false;
    if (error) g_error_free(error);
    if (!surface) return;
    // Cairo may still hold drawing back; the flush is required before the pixels are read
    // directly.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    if (data && w > 0 && h > 0 && cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        e.pixels.resize(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y) {
            // Rows start stride bytes apart, which may be more than 4 * w, while the output rows
            // are packed without gaps.
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
            uint8_t* out = &e.pixels[size_t(y) * size_t(w) * 4];
            for (int x = 0; x < w; ++x) {
                // ARGB32 is a 32-bit number in the machine's byte order, so shifts pick the
                // channels whatever that order is.
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                // Dividing by alpha restores the plain colour: a stored red of 64 at alpha 128
                // gives 64 * 255 / 128 = 127. Alpha 0 is left out to avoid a division by zero, and
                // 255 because nothing would change.
                if (a && a != 255) {  // cairo's pixels are premultiplied
                    r = r * 255 / a;
                    g = g * 255 / a;
                    b = b * 255 / a;
                }
                out[4 * x] = uint8_t(r);
                out[4 * x + 1] = uint8_t(g);
                out[4 * x + 2] = uint8_t(b);
                out[4 * x + 3] = uint8_t(a);
            }
        }
        // The sizes change together with the pixels and before the event, so a partner that calls
        // render from its callback sees the new picture whole.
        e.pixelWidth = w;
        e.pixelHeight = h;
        send(kWebPageChanged, viewUrl(), 0, "");
    }
    cairo_surface_destroy(surface);
}

// Asks for a picture that snapshotDone receives on a later run of the main loop. Without a view,
// or with a snapshot under way, the wish is only remembered, so a change made during a snapshot
// still gets its own picture.
void requestSnapshot() {
    if (!e.view || e.snapshotPending) {
        e.snapshotWanted = true;
        return;
    }
    e.snapshotPending = true;
    e.snapshotWanted = false;
    e.lastSnapshotMs = nowMs();
    webkit_web_view_get_snapshot(e.view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 &snapshotDone, nullptr);
}

// ---- Web view signals

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_STARTED) {
        e.loadCancelled = false;
        send(kWebLoadStarted, viewUrl(), 0, "");
    } else if (event == WEBKIT_LOAD_FINISHED) {
        // The value is 1 for every end but a cancelled one, so a page that failed for another
        // reason also reports 1.
        send(kWebLoadFinished, viewUrl(), e.loadCancelled ? 0 : 1, "");
        requestSnapshot();
    }
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer) {
    if (error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) e.loadCancelled = true;
    // FALSE lets WebKit go on with its own handling, which shows its error page for real failures.
    return FALSE;
}

void onProgress(GObject*, GParamSpec*, gpointer) {
    // WebKit's fraction from 0 to 1 becomes a rounded percentage: 0.426 gives 42.6 + 0.5, cut to
    // 43.
    send(kWebProgress, viewUrl(), int(webkit_web_view_get_estimated_load_progress(e.view) * 100.0 + 0.5), "");
}

void onMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer) {
    const char* link = hit && webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit)
                                                                          : nullptr;
    // Sent for targets that are no links too, with empty text, which is how the partner learns
    // that the mouse has left a link.
    send(kWebLinkHover, viewUrl(), 0, link ? link : "");
}

// Only web pages: no local files, no other schemes.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    // Response decisions are handled first because they are of another class: the cast to a
    // navigation decision below holds only for the two remaining types. TRUE means the decision
    // was made here, FALSE leaves it to WebKit's default.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        WebKitResponsePolicyDecision* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
            webkit_policy_decision_ignore(decision);  // it would be a download
            return TRUE;
        }
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const bool web = uri && (g_ascii_strncasecmp(uri, "https://", 8) == 0 ||
                             g_ascii_strncasecmp(uri, "http://", 7) == 0 || g_strcmp0(uri, "about:blank") == 0);
    if (!web) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // No second window: the page opens in the one view.
        webkit_policy_decision_ignore(decision);
        // Loading the address in the one view raises a fresh navigation decision, which passes
        // through this handler again.
        webkit_web_view_load_uri(e.view, uri);
        return TRUE;
    }
    return FALSE;
}

// Nothing is saved: the client is not a download manager.
void onDownload(WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

// Where a challenge comes from: the page's address when the page itself asks, else the origin of
// the resource that asks (a frame or picture of another host must not pass as the page).
std::string challengeUrl(WebKitAuthenticationRequest* request) {
    WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request);
    gchar* text = origin ? webkit_security_origin_to_string(origin) : nullptr;
    std::string asking = text ? text : "";
    g_free(text);
    if (origin) webkit_security_origin_unref(origin);
    const std::string page = viewUrl();
    // The origin must be a prefix of the page's address and end where the host part ends. An
    // origin ending in "shop" matches an address that goes on with "/login", but not one that goes
    // on with "ping", which is a different host.
    const bool samePlace = !asking.empty() && g_ascii_strncasecmp(page.c_str(), asking.c_str(), asking.size()) == 0 &&
                           (page.size() == asking.size() || std::strchr("/?#", page[asking.size()]));
    return samePlace ? page : asking;
}

gboolean onAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
    // Only the newest challenge can be answered, so an older one is cancelled and its reference
    // released before the slot is reused.
    if (e.auth) {
        webkit_authentication_request_cancel(e.auth);
        g_object_unref(e.auth);
    }
    // WebKit owns the request only for the length of the signal; the extra reference keeps it
    // alive until authorize is called, possibly many ticks later.
    e.auth = WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request));
    // Credentials the page asks for are never kept: each challenge goes to the server.
    webkit_authentication_request_set_can_save_credentials(request, FALSE);
    const char* realm = webkit_authentication_request_get_realm(request);
    // A proxy's challenge is never relayed: pages reach their hosts directly.
    if (webkit_authentication_request_is_for_proxy(request)) {
        webkit_authentication_request_cancel(e.auth);
        g_object_unref(e.auth);
        e.auth = nullptr;
        return TRUE;
    }
    send(kWebAuthNeeded, challengeUrl(request).c_str(), 0, realm ? realm : "");
    // TRUE tells WebKit that the answer will come later; otherwise it would bring up its own
    // sign-in dialog.
    return TRUE;
}

// A web process that died (killed, crashed) leaves the view empty: the load ends as cancelled and
// the last picture stays until the next page, which starts a new process.
void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer) {
    // Cleared so that a snapshot lost with the process cannot hold back those of the next page.
    e.snapshotPending = false;
    send(kWebLoadFinished, viewUrl(), 0, "");
}

// Page script reaches this through the featureOpened message handler that create registers. Values
// that are not numbers are dropped without an event.
void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (value && jsc_value_is_number(value)) send(kWebFeatureOpened, viewUrl(), jsc_value_to_int32(value), "");
}

// Reads the cursor WebKit has set on the view's GDK window and reports it only when it differs
// from the last kind. No window, no cursor or an unlisted shape counts as the arrow.
void pollCursor() {
    GdkWindow* window = e.view ? gtk_widget_get_window(GTK_WIDGET(e.view)) : nullptr;
    GdkCursor* cursor = window ? gdk_window_get_cursor(window) : nullptr;
    int kind = kWebCursorArrow;
    if (cursor) {
        const GdkCursorType type = gdk_cursor_get_cursor_type(cursor);
        if (type == GDK_HAND1 || type == GDK_HAND2) kind = kWebCursorHand;
        else if (type == GDK_WATCH) kind = kWebCursorBusy;
    }
    if (kind != e.cursorKind) {
        e.cursorKind = kind;
        send(kWebCursor, viewUrl(), kind, "");
    }
}

// ---- Synthesised input

GdkDevice* device(bool keyboard) {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    return seat ? (keyboard ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat)) : nullptr;
}

// Gives null while the view has no GDK window, and deliver accepts that null. The caller owns the
// event and fills in the fields of its type.
GdkEvent* newEvent(GdkEventType type, bool keyboard) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(e.view));
    if (!window) return nullptr;
    GdkEvent* ev = gdk_event_new(type);
    // gdk_event_free drops the event's reference to its window, so the event needs one of its own.
    ev->any.window = GDK_WINDOW(g_object_ref(window));
    ev->any.send_event = TRUE;
    if (GdkDevice* d = device(keyboard)) gdk_event_set_device(ev, d);
    return ev;
}

// Takes ownership: the event is dispatched at once, within this call, and then freed.
void deliver(GdkEvent* ev) {
    if (!ev) return;
    gtk_main_do_event(ev);
    gdk_event_free(ev);
}

guint modifierState(int modifiers) {
    return (modifiers & kWebModShift ? GDK_SHIFT_MASK : 0) | (modifiers & kWebModCtrl ? GDK_CONTROL_MASK : 0) |
           (modifiers & kWebModAlt ? GDK_MOD1_MASK : 0);
}

// Numbers 1 to 12 are the function keys, so 5 gives GDK_KEY_F1 + 4, which is F5. The result 0
// marks an unknown code, and keyEvent then sends nothing.
guint specialKeyval(int code) {
    if (code >= 1 && code <= 12) return GDK_KEY_F1 + guint(code - 1);
    switch (code) {
    case kWebKeyLeft: return GDK_KEY_Left;
    case kWebKeyUp: return GDK_KEY_Up;
    case kWebKeyRight: return GDK_KEY_Right;
    case kWebKeyDown: return GDK_KEY_Down;
    case kWebKeyPageUp: return GDK_KEY_Page_Up;
    case kWebKeyPageDown: return GDK_KEY_Page_Down;
    case kWebKeyHome: return GDK_KEY_Home;
    case kWebKeyEnd: return GDK_KEY_End;
    case kWebKeyInsert: return GDK_KEY_Insert;
    case kWebKeyDelete: return GDK_KEY_Delete;
    case kWebKeyTab: return GDK_KEY_Tab;
    case kWebKeyReturn: return GDK_KEY_Return;
    case kWebKeyEnter: return GDK_KEY_KP_Enter;
    case kWebKeyEscape: return GDK_KEY_Escape;
    case kWebKeyBackspace: return GDK_KEY_BackSpace;
    default: return 0;
    }
}

void keyPressRelease(guint keyval, guint state) {
    // Stays 0 when the keymap has no key for the symbol, such as a letter missing from the user's
    // layout; the event then relies on keyval and its text.
    guint16 hardware = 0;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                          &count) &&
        count > 0)
        hardware = guint16(keys[0].keycode);
    g_free(keys);
    // One call makes a whole keystroke, press then release, so no key can stay held down in the
    // page.
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* ev = newEvent(type, true);
        if (!ev) return;
        ev->key.time = GDK_CURRENT_TIME;
        ev->key.keyval = keyval;
        ev->key.state = state;
        ev->key.hardware_keycode = hardware;
        gunichar ch = gdk_keyval_to_unicode(keyval);
        // g_unichar_to_utf8 writes at most 6 bytes and no closing zero; the zeroed array supplies
        // it.
        char utf8[8] = {};
        if (ch) g_unichar_to_utf8(ch, utf8);
        // The text is allocated with g_strdup because gdk_event_free releases it together with the
        // event.
        ev->key.string = g_strdup(utf8);
        ev->key.length = gint(std::strlen(utf8));
        deliver(ev);
    }
}

// The off-screen window has no X window: its focus is given to the view alone, without the
// pointer look-ups a top-level focus change makes.
void focusChange(bool in) {
    if (!e.window || !e.view) return;
    if (in) {
        // The view must be the window's focus widget before the focus event is sent, or key events
        // would have no widget to go to.
        gtk_window_set_focus(GTK_WINDOW(e.window), GTK_WIDGET(e.view));
        gtk_widget_grab_focus(GTK_WIDGET(e.view));
    }
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(e.view));
    if (!window) return;
    GdkEvent* ev = gdk_event_new(GDK_FOCUS_CHANGE);
    ev->focus_change.window = GDK_WINDOW(g_object_ref(window));
    ev->focus_change.send_event = TRUE;
    ev->focus_change.in = in ? TRUE : FALSE;
    gtk_widget_send_focus_change(GTK_WIDGET(e.view), ev);
    gdk_event_free(ev);
}

// Ends the current view and returns its state to the start, while the context, session and partner
// stay for the next create. It can be called again without effect when nothing is open.
void drop() {
    if (e.auth) {
        webkit_authentication_request_cancel(e.auth);
        g_object_unref(e.auth);
        e.auth = nullptr;
    }
    // Destroying the window destroys the view inside it, so e.view holds no reference of its own
    // and is merely forgotten.
    if (e.window) gtk_widget_destroy(e.window);
    e.window = nullptr;
    e.view = nullptr;
    e.pixels.clear();
    e.pixelWidth = e.pixelHeight = 0;
    e.snapshotPending = e.snapshotWanted = false;
    e.cursorKind = -1;
}

// Makes the parents from the top down: "/a/b" gives "/a" and then "/a/b". Results are not checked,
// and the final chmod also narrows a last folder that existed before.
void makeFolder(const std::string& path) {
    if (path.empty()) return;
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
    ::chmod(path.c_str(), 0700);
}

// ---- The table

bool systemInit(const WebPolicy* policy) {
    // GTK is started at most once in the process; later calls repeat the first result and ignore
    // their policy.
    if (e.tried) return e.ready;
    e.tried = true;
    // GTK would switch the process to the user's locale: printf's "%f" must stay C.
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr)) {
        e.failure = "no display for the web engine";
        return false;
    }
    // Without a data folder the data manager is ephemeral, so cookies and cache live in memory and
    // end with the process.
    const std::string folder = policy && policy->dataFolder ? policy->dataFolder : "";
    makeFolder(folder);
    WebKitWebsiteDataManager* data =
        folder.empty() ? webkit_website_data_manager_new_ephemeral()
                       : webkit_website_data_manager_new("base-data-directory", folder.c_str(), "base-cache-directory",
                                                         (folder + "/cache").c_str(), nullptr);
    // Pages go straight to their hosts, never through a proxy that could read the answers.
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_NO_PROXY, nullptr);
    // The data manager is fixed when the context is made, which is why its folders and proxy
    // setting come first. The context holds its own reference, so the local one is released.
    e.context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_sandbox_enabled(e.context, TRUE);
    webkit_web_context_set_cache_model(e.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    if (policy && policy->language && *policy->language) {
        const gchar* languages[] = {policy->language, nullptr};
        webkit_web_context_set_preferred_languages(e.context, languages);
    }
    g_signal_connect(e.context, "download-started", G_CALLBACK(onDownload), nullptr);
    e.allowedHosts = policy && policy->allowedHosts ? policy->allowedHosts : "";
    // The null resolver makes libsoup connect directly, in line with the pages' own proxy setting;
    // the time limit is in seconds.
    e.session = soup_session_new_with_options("proxy-resolver", nullptr, "timeout", 30u, nullptr);
    e.ready = true;
    return true;
}

bool create(int width, int height) {
    if (!e.ready || width <= 0 || height <= 0) return false;
    // An earlier view is closed first, so a second create replaces the page instead of leaking its
    // window. Failed arguments return before this and leave the open view alone.
    drop();
    e.width = width;
    e.height = height;
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The handler is registered before the view exists, so even the first page finds it; the
    // signal's detail after "::" must repeat the same name.
    webkit_user_content_manager_register_script_message_handler(content, "featureOpened");
    g_signal_connect(content, "script-message-received::featureOpened", G_CALLBACK(onScriptMessage), nullptr);
    e.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", e.context, "user-content-manager",
                                          content, nullptr));
    // The view holds its own reference to the content manager by now.
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(e.view);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Composited pages would be drawn into an X window that the off-screen window does not have.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // The handlers are connected before any address can be loaded, so the policy check and the
    // events cover the first page as well.
    g_signal_connect(e.view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    g_signal_connect(e.view, "load-failed", G_CALLBACK(onLoadFailed), nullptr);
    g_signal_connect(e.view, "notify::estimated-load-progress", G_CALLBACK(onProgress), nullptr);
    g_signal_connect(e.view, "mouse-target-changed", G_CALLBACK(onMouseTarget), nullptr);
    g_signal_connect(e.view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
    g_signal_connect(e.view, "authenticate", G_CALLBACK(onAuthenticate), nullptr);
    g_signal_connect(e.view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), nullptr);
    e.window = gtk_offscreen_window_new();
    gtk_widget_set_size_request(GTK_WIDGET(e.view), width, height);
    gtk_window_set_default_size(GTK_WINDOW(e.window), width, height);
    // The container takes over the view's initial floating reference and so becomes its owner.
    gtk_container_add(GTK_CONTAINER(e.window), GTK_WIDGET(e.view));
    gtk_widget_show_all(e.window);
    return true;
}

void setPartner(WebPartnerFn partner) { e.partner = partner; }

// Does nothing before create or after destroy. The load only begins here; its events follow as the
// main loop runs in later ticks.
void gotoUrl(const char* url) {
    if (e.view && url) webkit_web_view_load_uri(e.view, url);
}

void triggerAction(int action) {
    if (!e.view) return;
    switch (action) {
    case kWebBack: webkit_web_view_go_back(e.view); break;
    case kWebForward: webkit_web_view_go_forward(e.view); break;
    case kWebCut: webkit_web_view_execute_editing_command(e.view, WEBKIT_EDITING_COMMAND_CUT); break;
    case kWebCopy: webkit_web_view_execute_editing_command(e.view, WEBKIT_EDITING_COMMAND_COPY); break;
    case kWebPaste: webkit_web_view_execute_editing_command(e.view, WEBKIT_EDITING_COMMAND_PASTE); break;
    default: break;
    }
    // The effect shows only once WebKit has worked on it, so the picture is left to a later tick
    // instead of taken here.
    e.snapshotWanted = true;
}

void mouseEvent(int kind, int x, int y) {
    if (!e.view) return;
    e.pointerX = x;
    e.pointerY = y;
    GdkEvent* ev = nullptr;
    if (kind == kWebMouseMove) {
        ev = newEvent(GDK_MOTION_NOTIFY, false);
        if (!ev) return;
        ev->motion.x = x;
        ev->motion.y = y;
        // An off-screen window has no place on a screen, so the root position simply repeats the
        // position in the view.
        ev->motion.x_root = x;
        ev->motion.y_root = y;
        ev->motion.time = GDK_CURRENT_TIME;
        e.snapshotWanted = true;  // hover effects change the page too
    } else {
        const bool press = kind == kWebLeftPress || kind == kWebRightPress;
        const bool left = kind == kWebLeftPress || kind == kWebLeftRelease;
        // Kinds that are neither a press nor a release of the two buttons are dropped here, before
        // an event is made.
        if (!press && !(kind == kWebLeftRelease || kind == kWebRightRelease)) return;
        ev = newEvent(press ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE, false);
        if (!ev) return;
        // GDK counts the buttons from the left: 1 is left, 2 the middle, 3 right.
        ev->button.button = left ? 1 : 3;
        ev->button.x = x;
        ev->button.y = y;
        ev->button.x_root = x;
        ev->button.y_root = y;
        ev->button.time = GDK_CURRENT_TIME;
        // The state describes the moment before the event: on a release the button still counts as
        // held, on a press not yet.
        if (!press) ev->button.state = left ? GDK_BUTTON1_MASK : GDK_BUTTON3_MASK;
        e.snapshotWanted = true;
    }
    deliver(ev);
}

void wheelEvent(int delta, int x, int y) {
    GdkEvent* ev = e.view ? newEvent(GDK_SCROLL, false) : nullptr;
    if (!ev) return;
    // Only the sign of delta counts: each call is one scroll step, so 120 and 240 move the page
    // equally far.
    ev->scroll.direction = delta > 0 ? GDK_SCROLL_UP : GDK_SCROLL_DOWN;
    ev->scroll.x = x;
    ev->scroll.y = y;
    ev->scroll.time = GDK_CURRENT_TIME;
    deliver(ev);
    e.snapshotWanted = true;
}

void keyEvent(int special, int code, int modifiers) {
    if (!e.view) return;
    // With special set, code is a WebKey number or 1 to 12; otherwise it is a Unicode character,
    // so 112 means keypad Enter in the first case and "p" in the second.
    const guint keyval = special ? specialKeyval(code) : gdk_unicode_to_keyval(guint32(code));
    if (!keyval) return;
    keyPressRelease(keyval, modifierState(modifiers));
    e.snapshotWanted = true;
}

void activate() { focusChange(true); }
void deactivate() { focusChange(false); }

// Both ticks end up here. The budget is checked between pieces of work, so one long piece can
// overrun it, and a budget of 0 runs none but still polls the cursor and may request a picture.
void runFor(int budgetMs) {
    const int64_t end = nowMs() + budgetMs;
    // Work that is ready runs; the tick never waits for work that is not.
    while (g_main_context_pending(nullptr) && nowMs() < end) g_main_context_iteration(nullptr, FALSE);
    if (e.view) {
        pollCursor();
        // With the last request 49 ms ago and nothing wanted, no snapshot starts; at 50 ms one
        // does. If one is still under way, requestSnapshot just notes the wish.
        if (e.snapshotWanted || nowMs() - e.lastSnapshotMs >= kSnapshotEveryMs) requestSnapshot();
    }
}

void tick(int budgetMs) { runFor(budgetMs); }
void tickInactive(int budgetMs) { runFor(budgetMs); }

// Hands out the stored picture without copying. A snapshot that arrives in a later tick, or drop,
// rewrites this buffer, so the caller uses or copies it before then. Before the first picture the
// sizes are 0 and the result is null.
const uint8_t* render(int* width, int* height) {
    if (width) *width = e.pixelWidth;
    if (height) *height = e.pixelHeight;
    return e.pixels.empty() ? nullptr : e.pixels.data();
}

// Settles the stored challenge exactly once; with none waiting it does nothing. An empty answer
// and the words "timeout" and "refused" cancel it, and any other answer goes to the server as the
// password.
void authorize(const char* account, const char* answer, const char* challenge) {
    (void)challenge;
    if (!e.auth) return;
    WebKitAuthenticationRequest* request = e.auth;
    // The slot is emptied before WebKit is called, so a challenge that follows finds it free and
    // this request is not cancelled a second time.
    e.auth = nullptr;
    if (!answer || !*answer || std::strcmp(answer, "timeout") == 0 || std::strcmp(answer, "refused") == 0) {
        webkit_authentication_request_cancel(request);
    } else {
        WebKitCredential* credential =
            webkit_credential_new(account ? account : "", answer, WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
        webkit_authentication_request_authenticate(request, credential);
        webkit_credential_free(credential);
    }
    g_object_unref(request);
}

// No store sign-in exists for these pages: the ticket is not passed on.
void setSessionTicket(const char*, int) {}

void destroy() { drop(); }

// Carries the callback through one asynchronous fetch; made by getResetData and deleted by
// fetchDone, whatever the outcome.
struct Fetch {
    WebDataFn received;
};

// Runs from the main loop within a tick. A cancelled or failed fetch arrives here too, with an
// error set; the callback is then skipped and only the clean-up runs.
void fetchDone(GObject* source, GAsyncResult* result, gpointer data) {
    Fetch* fetch = static_cast<Fetch*>(data);
    GError* error = nullptr;
    GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
    if (body && !error) {
        gsize size = 0;
        const char* text = static_cast<const char*>(g_bytes_get_data(body, &size));
        // The data is one line: the item's number and its name.
        std::string line(text ? text : "", text ? std::min<size_t>(size, 4096) : 0);
        // Without a line break find_first_of gives npos, and substr then keeps the whole text.
        line = line.substr(0, line.find_first_of("\r\n"));
        char* end = nullptr;
        const long item = std::strtol(line.c_str(), &end, 10);
        // An end that has not moved means there was no number. The range check lets the long fit
        // an int. For "12 Sword", item is 12 and end, moved past the space, points at "Sword".
        if (end != line.c_str() && item >= 0 && item <= 0x7FFFFFFF) {
            while (*end == ' ') ++end;
            // The name points into line, so it is valid only during the callback.
            fetch->received(int(item), end);
        }
    }
    if (body) g_bytes_unref(body);
    if (error) g_error_free(error);
    delete fetch;
}

bool getResetData(WebDataFn received, const char* url) {
    if (!e.ready || !received || !url || g_ascii_strncasecmp(url, "https://", 8) != 0) return false;
    SoupMessage* message = soup_message_new("GET", url);
    if (!message) return false;
    // Made anew after resetDataDestroy, since a cancelled object would stop each later fetch at
    // once.
    if (!e.fetch) e.fetch = g_cancellable_new();
    soup_session_send_and_read_async(e.session, message, G_PRIORITY_DEFAULT, e.fetch, &fetchDone,
                                     new Fetch{received});
    // The session keeps its own reference to the message while the request runs.
    g_object_unref(message);
    return true;
}

// The callbacks of stopped fetches are not called, but fetchDone still has to run in a later tick
// to free their Fetch objects.
void resetDataDestroy() {
    if (!e.fetch) return;
    g_cancellable_cancel(e.fetch);
    g_object_unref(e.fetch);
    e.fetch = nullptr;
}

// The entries are matched by position and must follow the member order of WebEngine. Several share
// a signature, such as activate, deactivate and destroy, so a swap would compile without
// complaint.
const WebEngine kWebKit = {
    &systemInit, &create, &setPartner, &gotoUrl, &triggerAction, &mouseEvent, &wheelEvent, &keyEvent, &activate,
    &deactivate, &tick, &tickInactive, &render, &authorize, &setSessionTicket, &destroy, &getResetData,
    &resetDataDestroy,
};

}  // namespace

const WebEngine& webEngineWebKit() { return kWebKit; }
// The pointer refers to the stored string, which only systemInit changes; copy it if it has to
// outlast that.
const char* webEngineWebKitFailure() { return e.failure.c_str(); }

// Needs a successful systemInit, because the exception is recorded in the web context. It
// therefore holds for pages in the view, not for getResetData, which uses the separate soup
// session.
bool webEngineWebKitAllowCertificate(const char* pem, const char* host) {
    if (!e.ready || !pem || !host) return false;
    GError* error = nullptr;
    // The length -1 tells GLib that the PEM text ends with a zero byte.
    GTlsCertificate* cert = g_tls_certificate_new_from_pem(pem, -1, &error);
    if (!cert) {
        if (error) g_error_free(error);
        return false;
    }
    webkit_web_context_allow_tls_certificate_for_host(e.context, cert, host);
    g_object_unref(cert);
    return true;
}
