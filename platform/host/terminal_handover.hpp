#pragma once

#include <termios.h>

#include <string_view>

namespace torvelin::platform {

// What it takes to give the terminal back to the shell and to take it again, kept where a signal
// handler reaches it: a stop (Ctrl+Z in the shell, SIGTSTP) and a fatal signal give the terminal
// back before the process stops or dies, a continue (SIGCONT) takes it again. The keyboard keeps
// the modes, the display the bytes. give_terminal_back() and take_terminal_again() are
// async-signal-safe; the others run on the program's threads.

// The terminal open as `fd` had the modes `own` when the program found it and has `program` now.
void keep_terminal_modes(int fd, const termios& own, const termios& program);
// The terminal's own modes are back: nothing more to give back or take again.
void forget_terminal_modes();

// The bytes written to `fd` that give the screen back (plain pen, the cursor visible and out of
// the way) and those that take it again (modes of the terminal the program sets at its start).
// Longer bytes than the handover can keep are cut.
void keep_screen_handover(int fd, std::string_view give_back, std::string_view take_again);
void forget_screen_handover();

void give_terminal_back();
// The modes at every call (the shell may have set its own while the program was stopped); the
// screen bytes only once after each give_terminal_back().
void take_terminal_again();

}  // namespace torvelin::platform
