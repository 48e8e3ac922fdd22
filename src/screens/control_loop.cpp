#include "screens/control_loop.h"

#include "console/colours.h"
#include "console/keys.h"
#include "launcher/launcher_file.h"
#include "screens/help_screen.h"
#include "screens/main_screen.h"
#include "screens/name_entry.h"

namespace configqx {

int ControlLoop::run() {
    Step step = Step::kStartUp;
    while (step != Step::kEnd) step = run_step(step);
    return exit_status_;
}

Step ControlLoop::run_step(Step step) {
    switch (step) {
        case Step::kStartUp: return start_up();
        case Step::kReload: return reload();
        case Step::kMenu: return menu();
        case Step::kValues: return values();
        case Step::kCommandWait: return command_wait();
        case Step::kNameEntry: return name_entry();
        case Step::kHelp: return help();
        case Step::kSave: return save();
        case Step::kQuit: return quit();
        case Step::kDiskError: return disk_error();
        case Step::kEnd: break;
    }
    return Step::kEnd;
}

Step ControlLoop::start_up() {
    console_.start_up(0);
    fill_glyph_ = std::string(1, static_cast<char>(glyph::kFullBlock));
    const char left = static_cast<char>(glyph::kCursorLeft);
    erase_sequence_ = left + fill_glyph_ + left;
    draw_frame(console_);
    draw_title(console_);
    config_ = LaunchConfig{};
    return Step::kReload;
}

namespace {

// Tells the console while a reload lasts, however it ends.
class ReloadTime {
  public:
    explicit ReloadTime(TextConsole& console) : console_(console) { console_.reloading(true); }
    ~ReloadTime() { console_.reloading(false); }
    ReloadTime(const ReloadTime&) = delete;
    ReloadTime& operator=(const ReloadTime&) = delete;

  private:
    TextConsole& console_;
};

}  // namespace

Step ControlLoop::reload() {
    const ReloadTime during(console_);
    switch (reload_launcher(config_, sys_, &last_failure_)) {
        case ReloadOutcome::kLoaded:
        case ReloadOutcome::kMissing: return Step::kMenu;
        case ReloadOutcome::kFailed: break;
    }
    return Step::kDiskError;
}

Step ControlLoop::menu() {
    draw_menu(console_);
    return Step::kValues;
}

Step ControlLoop::values() {
    draw_values(console_, config_);
    return Step::kCommandWait;
}

Step ControlLoop::command_wait() {
    const char key = console_.wait_key();
    if (is_menu_key(key, menu_key::kQuit)) return Step::kQuit;
    if (is_menu_key(key, menu_key::kName)) return Step::kNameEntry;
    if (is_menu_key(key, menu_key::kSave)) return Step::kSave;
    if (is_menu_key(key, menu_key::kHelp)) return Step::kHelp;
    // The keys of the options are those of the option table.
    if (config_.apply_option_key(key)) return Step::kValues;
    return Step::kCommandWait;  // no command: nothing written, no tone
}

Step ControlLoop::name_entry() {
    enter_name(console_, config_, fill_glyph_, erase_sequence_);
    return Step::kReload;
}

Step ControlLoop::help() {
    show_help(console_);
    return Step::kMenu;
}

Step ControlLoop::save() {
    if (!save_launcher(config_, sys_, &last_failure_)) return Step::kDiskError;
    console_.clear_screen();
    console_.set_foreground(colour::kNormal);
    // A save succeeds only for a name that has a launcher file name.
    console_.put_line("Saved new configuration for QX-TERRAnov in " +
                      *launcher_file_name(config_.key_name));
    exit_status_ = kSuccessStatus;
    return Step::kEnd;
}

Step ControlLoop::quit() {
    console_.set_foreground(colour::kNormal);
    // No file is open while the program waits for a key, so none to close.
    console_.clear_screen();
    exit_status_ = kSuccessStatus;
    return Step::kEnd;
}

Step ControlLoop::disk_error() {
    // Over the main screen, in the colour last set; the message stays.
    console_.before_error();
    console_.move_cursor(23, 3);
    console_.put_line("DISK ERROR");
    failure_ = last_failure_;
    exit_status_ = kDiskErrorStatus;
    return Step::kEnd;
}

}  // namespace configqx
