#!/bin/sh
# Builds and runs every test on Qt's offscreen platform, then builds the
# program and the tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-asan and runs every test there.
# Any sanitizer report (memory error, undefined behaviour, leak) fails it.
set -e
cd "$(dirname "$0")/.."
./scripts/build.sh
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600

# The sanitizer build; the build itself runs the sanitized database builder.
ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"
# Qt's own event loop in place of GLib's: LeakSanitizer's tracer (GCC 12's
# runtime with glibc 2.36) can crash with signal 11 while it walks the
# thread-local data GLib keeps for each thread, which fails a test that leaks
# nothing. The unsanitized run above keeps GLib's loop, as the program has it.
QT_NO_GLIB=1
export ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS QT_NO_GLIB
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON
cmake --build build-asan -j"$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 1200 \
  -E '^members/tst_camera$'
# The camera test plays the shutter sound through GStreamer and PulseAudio;
# afterwards LeakSanitizer's own tracer crashes (signal 11) while it walks a
# bogus dynamic TLS entry of the main thread (GCC 12's sanitizer runtime with
# glibc 2.36). That test runs with every check but the leak check, on GLib's
# event loop as the program does.
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" QT_QPA_PLATFORM=offscreen env -u QT_NO_GLIB \
  ctest --test-dir build-asan --output-on-failure --timeout 1200 -R '^members/tst_camera$'
