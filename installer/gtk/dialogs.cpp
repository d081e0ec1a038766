/*
 * Builds the setup and uninstall windows and runs the shared install and removal code from their
 * OK buttons. An entry function fills a state struct on its own stack, hands its address to the
 * signal handlers and sits in gtk_main until the window's "destroy" signal ends the loop. The OK
 * handler calls install_run or uninstall_run on the same thread, with a GtkUi that turns their
 * questions, errors and progress into modal windows. While that call runs, the main window is
 * insensitive and its busy flag refuses closing, because events are still dispatched from inside
 * it. The result field carries the exit value back.
 */
#include "installer/gtk/dialogs.h"

#include <gtk/gtk.h>

#include "installer/printable.h"
#include "installer/uninstall.h"

namespace {

// Message boxes and the progress window, each modal over `parent`.
class GtkUi : public Ui {
 public:
  // Both pointers are kept, not copied, so the parent window and the caption must stay valid while
  // messages are shown; the callers pass string literals as captions.
  GtkUi(GtkWindow *parent, const char *caption) : parent_(parent), caption_(caption) {}
  // Covers a flow that ends without progress_end. After progress_end the pointer is null, so the
  // window is not destroyed twice.
  ~GtkUi() override {
    if (progress_window_) gtk_widget_destroy(progress_window_);
  }

  // Only the Yes button gives true: closing the box or pressing Escape makes gtk_dialog_run return
  // GTK_RESPONSE_DELETE_EVENT, which counts as No.
  bool ask(const std::string &question) override {
    return run_message("dialog-question", caption_, question, {{"_No", GTK_RESPONSE_NO}, {"_Yes", GTK_RESPONSE_YES}},
                       GTK_RESPONSE_YES) == GTK_RESPONSE_YES;
  }
  void error(const std::string &message) override {
    run_message("dialog-error", "Error", message, {{"_OK", GTK_RESPONSE_OK}}, GTK_RESPONSE_OK);
  }
  void inform(const std::string &message) override {
    run_message("dialog-information", caption_, message, {{"_OK", GTK_RESPONSE_OK}}, GTK_RESPONSE_OK);
  }

  // The window stays until progress_end: closing it or its Cancel button
  // only asks the copy to stop, which then ends the step.
  void progress_begin(const std::string &title) override {
    // Cleared on each start, so a cancel from an earlier copy can't stop this one at its first
    // progress call.
    cancel_requested_ = false;
    progress_window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow *window = GTK_WINDOW(progress_window_);
    gtk_window_set_title(window, printable(title).c_str());
    gtk_window_set_transient_for(window, parent_);
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_default_size(window, 360, -1);
    gtk_container_set_border_width(GTK_CONTAINER(window), 16);
    g_signal_connect(progress_window_, "delete-event", G_CALLBACK(+[](GtkWidget *, GdkEvent *, gpointer self) {
                       static_cast<GtkUi *>(self)->cancel_requested_ = true;
                       // TRUE keeps GTK from destroying the window by default, which would leave
                       // progress_window_ and progress_bar_ dangling while the copy still reports
                       // to them.
                       return TRUE;
                     }),
                     this);
    progress_bar_ = gtk_progress_bar_new();
    gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(progress_bar_), TRUE);
    GtkWidget *cancel = gtk_button_new_with_mnemonic("_Cancel");
    g_signal_connect(cancel, "clicked", G_CALLBACK(+[](GtkButton *, gpointer self) {
                       static_cast<GtkUi *>(self)->cancel_requested_ = true;
                     }),
                     this);
    gtk_widget_set_halign(cancel, GTK_ALIGN_END);
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_box_pack_start(GTK_BOX(box), progress_bar_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), cancel, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show_all(progress_window_);
    gtk_widget_grab_focus(cancel);
    // The caller goes on to copy without returning to the main loop, so the window gets its first
    // chance to appear here.
    pump();
  }
  // Takes a fraction from 0 to 1: 50 of 200 bytes done arrives as 0.25. Events are handled before
  // the flag is read, so a Cancel click already waiting in the queue stops the copy with this very
  // call.
  bool progress(double fraction) override {
    if (progress_bar_) gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_bar_), fraction);
    pump();
    return !cancel_requested_;
  }
  void progress_end() override {
    if (progress_window_) gtk_widget_destroy(progress_window_);
    // Nulling both pointers makes a second call, the destructor or a late progress call harmless.
    progress_window_ = progress_bar_ = nullptr;
    pump();
  }

 private:
  // Handles the events already queued and returns without waiting for new ones. Handlers of other
  // windows can run in here too, which is why the dialogs need their busy flag.
  static void pump() {
    while (gtk_events_pending()) gtk_main_iteration();
  }

  // One button: an underscore in the label marks its mnemonic letter, and response is what
  // run_message returns when it is clicked.
  struct Choice {
    const char *label;
    int response;
  };

  // A message box whose text scrolls when it is long, so its buttons always
  // stay on the screen.
  int run_message(const char *icon_name, const char *title, const std::string &text,
                  std::initializer_list<Choice> choices, int default_response) {
    GtkWidget *box = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(box), title);
    gtk_window_set_transient_for(GTK_WINDOW(box), parent_);
    gtk_window_set_modal(GTK_WINDOW(box), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(box), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
    for (const Choice &choice : choices) gtk_dialog_add_button(GTK_DIALOG(box), choice.label, choice.response);
    gtk_dialog_set_default_response(GTK_DIALOG(box), default_response);

    // gtk_label_new takes plain text, not markup, so a path holding & or < shows as it is.
    GtkWidget *label = gtk_label_new(printable(text, true).c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    // WORD_CHAR also breaks inside a word, which a long path without spaces needs to fit the
    // 60-character width.
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_selectable(GTK_LABEL(label), TRUE);
    // A selectable label that can take the focus would get it when the box opens and show its text
    // selected; the mouse can still select it.
    gtk_widget_set_can_focus(label, FALSE);
    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    // There is no sideways scrolling, since the label wraps. The natural sizes let a short message
    // have a small box, and only text taller than 360 pixels gets a scroll bar.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), 360);
    gtk_container_add(GTK_CONTAINER(scrolled), label);

    GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 14);
    gtk_container_set_border_width(GTK_CONTAINER(row), 10);
    gtk_box_pack_start(GTK_BOX(row), gtk_image_new_from_icon_name(icon_name, GTK_ICON_SIZE_DIALOG), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), scrolled, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(box))), row, TRUE, TRUE, 0);
    gtk_widget_show_all(box);
    if (GtkWidget *default_button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), default_response))
      gtk_widget_grab_focus(default_button);
    // Runs a nested main loop until a button or a close answers. It leaves the box alive, so the
    // box is destroyed here.
    int response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    return response;
  }

  GtkWindow *parent_;
  const char *caption_;
  GtkWidget *progress_window_ = nullptr;
  GtkWidget *progress_bar_ = nullptr;
  bool cancel_requested_ = false;
};

// A right-aligned label whose mnemonic (the underlined letter) activates `target`.
GtkWidget *field_label(const char *text, GtkWidget *target) {
  GtkWidget *label = gtk_label_new_with_mnemonic(text);
  gtk_label_set_xalign(GTK_LABEL(label), 1.0f);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), target);
  return label;
}

// A picture that can't be loaded is skipped. The window takes its own references to the icons, so
// the list and the references made here are released at the end.
void set_window_icons(GtkWindow *window, const std::string &res_folder) {
  GList *icons = nullptr;
  for (const char *name : {"/kalmio-48.png", "/kalmio-256.png"})
    if (GdkPixbuf *icon = gdk_pixbuf_new_from_file((res_folder + name).c_str(), nullptr))
      icons = g_list_append(icons, icon);
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

// Shared by the setup handlers through a plain pointer. It lives on gtk_setup_run's stack, which
// outlasts the handlers because they run inside its gtk_main. The result starts at 1, so every way
// of closing without an install counts as cancelled.
struct SetupDialog {
  const InstallSource *source;
  GtkWidget *window, *folder, *space, *desktop, *menu;
  int result = 1;
  bool busy = false;  // the install runs: closing the window must wait for it
};

// Keeps a dialog's window alive while its flow runs under it.
gboolean refuse_close_while_busy(GtkWidget *, GdkEvent *, gpointer busy) {
  // The flag is read through the pointer at each close attempt, so the handler is connected once
  // and follows later changes. TRUE stops the close; FALSE lets GTK destroy the window.
  return *static_cast<bool *>(busy) ? TRUE : FALSE;
}

// Connected with g_signal_connect_swapped, so the dialog state comes as the first argument; on_ok
// and gtk_setup_run call it directly.
void refresh_space(SetupDialog *d) {
  const char *text = gtk_entry_get_text(GTK_ENTRY(d->folder));
  gtk_label_set_text(GTK_LABEL(d->space), printable(install_space_check(text, *d->source).line).c_str());
}

void on_browse(GtkButton *, gpointer data) {
  auto *d = static_cast<SetupDialog *>(data);
  GtkWidget *chooser = gtk_file_chooser_dialog_new("Choose Install Directory", GTK_WINDOW(d->window),
                                                   GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                                   GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(chooser), TRUE);
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    if (char *chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
      // Setting a different text emits "changed", which runs refresh_space, so the free-space line
      // follows without a call here.
      gtk_entry_set_text(GTK_ENTRY(d->folder), folder_after_browse(chosen).c_str());
      g_free(chosen);
    }
  }
  gtk_widget_destroy(chooser);
}

void on_ok(GtkButton *, gpointer data) {
  auto *d = static_cast<SetupDialog *>(data);
  // Free space may have changed since the last edit of the folder, so the line is brought up to
  // date before install_run makes its own check.
  refresh_space(d);
  InstallChoice choice{gtk_entry_get_text(GTK_ENTRY(d->folder)),
                       gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->desktop)) != FALSE,
                       gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->menu)) != FALSE};
  GtkUi ui(GTK_WINDOW(d->window), "Kalmio - Setup");
  // Stops a second OK click while install_run dispatches events. It does not stop the window
  // manager's close button, which the busy flag handles.
  gtk_widget_set_sensitive(d->window, FALSE);
  d->busy = true;
  InstallOutcome outcome = install_run(choice, *d->source, ui);
  d->busy = false;
  if (outcome == InstallOutcome::stay) {
    gtk_widget_set_sensitive(d->window, TRUE);
    gtk_widget_grab_focus(d->folder);  // the folder is what to change after a refusal
    return;
  }
  // Destroying the window makes gtk_main quit, and gtk_setup_run then returns this value, so it is
  // set first.
  d->result = outcome == InstallOutcome::installed ? 0 : 1;
  gtk_widget_destroy(d->window);
}

GtkWidget *button(const char *mnemonic, GCallback handler, gpointer data) {
  GtkWidget *widget = gtk_button_new_with_mnemonic(mnemonic);
  g_signal_connect(widget, "clicked", handler, data);
  return widget;
}

}  // namespace

int gtk_setup_run(const InstallChoice &initial, const InstallSource &source) {
  SetupDialog d{};
  d.source = &source;
  d.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(d.window), "Kalmio - Setup");
  gtk_window_set_resizable(GTK_WINDOW(d.window), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(d.window), 14);
  set_window_icons(GTK_WINDOW(d.window), source.medium + "/res");
  // Cancel, the close button and a finished install all end in destroying the window, so this one
  // connection ends the loop for each of them.
  g_signal_connect(d.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(d.window, "delete-event", G_CALLBACK(refuse_close_while_busy), &d.busy);

  d.folder = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(d.folder), initial.folder_text.c_str());
  gtk_entry_set_width_chars(GTK_ENTRY(d.folder), 40);
  // Enter in the folder field presses the default button, which is OK once it has been allowed as
  // default and has grabbed it below.
  gtk_entry_set_activates_default(GTK_ENTRY(d.folder), TRUE);
  d.space = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(d.space), 0.0f);
  gtk_label_set_line_wrap(GTK_LABEL(d.space), TRUE);
  // A fixed width: the dialog must not grow as the free-space line does.
  gtk_label_set_width_chars(GTK_LABEL(d.space), 40);
  gtk_label_set_max_width_chars(GTK_LABEL(d.space), 40);
  gtk_label_set_selectable(GTK_LABEL(d.space), TRUE);
  gtk_widget_set_can_focus(d.space, FALSE);
  d.desktop = gtk_check_button_new();
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d.desktop), initial.desktop);
  d.menu = gtk_check_button_new();
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d.menu), initial.menu);
  // Without this the check button would fill its grid cell, and clicks on the empty space beside
  // the box would toggle it.
  gtk_widget_set_halign(d.desktop, GTK_ALIGN_START);
  gtk_widget_set_halign(d.menu, GTK_ALIGN_START);
  GtkWidget *ok = button("_OK", G_CALLBACK(on_ok), &d);
  gtk_widget_set_can_default(ok, TRUE);
  GtkWidget *cancel = button("_Cancel", G_CALLBACK(+[](GtkButton *, gpointer w) {
                               gtk_widget_destroy(GTK_WIDGET(w));
                             }),
                             d.window);

  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 10);
  gtk_grid_attach(GTK_GRID(grid), field_label("_Install Directory", d.folder), 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), d.folder, 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), button("_Browse", G_CALLBACK(on_browse), &d), 2, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), d.space, 1, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), field_label("Create _Desktop shortcut", d.desktop), 0, 2, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), d.desktop, 1, 2, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), field_label("Create _menu entries", d.menu), 0, 3, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), d.menu, 1, 3, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), ok, 2, 2, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), cancel, 2, 3, 1, 1);
  gtk_container_add(GTK_CONTAINER(d.window), grid);

  // Connected only after the entry's first text was set and the space label exists, as the handler
  // uses both; the direct call below fills the line for the initial folder.
  g_signal_connect_swapped(d.folder, "changed", G_CALLBACK(refresh_space), &d);
  refresh_space(&d);
  gtk_widget_grab_default(ok);
  gtk_widget_grab_focus(d.folder);
  gtk_widget_show_all(d.window);
  gtk_main();
  // The window and its children are destroyed by now; only the plain fields of d may still be
  // read.
  return d.result;
}

int gtk_uninstall_run(const RemovalPlaces &places) {
  // The uninstall counterpart of SetupDialog, again starting at 1 so that closing without OK
  // reports a cancel.
  struct State {
    const RemovalPlaces *places;
    GtkWidget *window;
    int result = 1;
    bool busy = false;
  } state{&places, gtk_window_new(GTK_WINDOW_TOPLEVEL)};
  GtkWidget *window = state.window;
  gtk_window_set_title(GTK_WINDOW(window), "Uninstall Kalmio");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(window), 14);
  const std::string res = places.install_folder + "/res";
  // The pictures come from the install folder itself, so they are loaded into memory before the OK
  // handler can start the removal.
  set_window_icons(GTK_WINDOW(window), res);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(window, "delete-event", G_CALLBACK(refuse_close_while_busy), &state.busy);

  GtkWidget *icon = gtk_image_new_from_icon_name("dialog-question", GTK_ICON_SIZE_DIALOG);
  // The stock question icon stays when the game's picture can't be loaded. The image widget holds
  // its own reference, so the one made here is dropped.
  if (GdkPixbuf *picture = gdk_pixbuf_new_from_file_at_size((res + "/kalmio-48.png").c_str(), 48, 48, nullptr)) {
    gtk_image_set_from_pixbuf(GTK_IMAGE(icon), picture);
    g_object_unref(picture);
  }
  GtkWidget *question = gtk_label_new("Are you sure you want to uninstall Kalmio?");
  GtkWidget *ok = button("_OK", G_CALLBACK(+[](GtkButton *, gpointer data) {
                           auto *s = static_cast<State *>(data);
                           GtkUi ui(GTK_WINDOW(s->window), "Uninstall Kalmio");
                           gtk_widget_set_sensitive(s->window, FALSE);
                           s->busy = true;
                           // Unlike setup, the dialog closes whatever the outcome: false from
                           // uninstall_run becomes 1 and there is no return to the question.
                           s->result = uninstall_run(*s->places, ui) ? 0 : 1;
                           s->busy = false;
                           gtk_widget_destroy(s->window);
                         }),
                         &state);
  gtk_widget_set_can_default(ok, TRUE);
  GtkWidget *cancel = button("_Cancel", G_CALLBACK(+[](GtkButton *, gpointer w) {
                               gtk_widget_destroy(GTK_WIDGET(w));
                             }),
                             window);

  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 14);
  gtk_grid_attach(GTK_GRID(grid), icon, 0, 0, 1, 2);
  gtk_grid_attach(GTK_GRID(grid), question, 1, 0, 1, 2);
  gtk_grid_attach(GTK_GRID(grid), ok, 2, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), cancel, 2, 1, 1, 1);
  gtk_container_add(GTK_CONTAINER(window), grid);
  gtk_widget_grab_default(ok);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(ok);
  gtk_main();
  return state.result;
}
