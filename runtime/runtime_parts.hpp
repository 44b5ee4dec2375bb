#pragma once

namespace torvelin::platform {
class Display;
class StandardHandles;
class FileSystem;
struct SignalFlags;
}  // namespace torvelin::platform

namespace torvelin::runtime {

class KeyboardHook;
class KeySource;

// What the run time is built on: the machine's parts, made by the program's entry (or by a test)
// and outliving the run time. Only the makers of a run time need it.
struct RuntimeParts {
    platform::Display& display;
    platform::StandardHandles& handles;
    platform::SignalFlags& signals;
    KeyboardHook& hook;  // the keyboard events, whatever the keys come from
    KeySource& keys;
    platform::FileSystem& files;
};

}  // namespace torvelin::runtime
