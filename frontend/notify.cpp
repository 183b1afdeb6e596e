// Telling the user something: the notification, the confirmation and the message box.
#include "frontend/notify.h"

#include <cstdarg>
#include <cstdio>

#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/screens.h"

// The notice disappears at two perf_freq periods past the current fe_now(), which is two seconds
// when perf_freq counts fe_now's ticks per second; each new toast replaces the text and restarts
// that time.
void fe_toast(const char* format, ...) {
  char text[FE_LOG_MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::snprintf(g_app.toast.text, sizeof g_app.toast.text, "%s", text);
  g_app.toast.expires = fe_now() + 2 * g_app.perf_freq;
  fe_log("%s", text);
}

// The No row starts selected, so accepting at once declines; the confirmation is pushed over
// whatever screen is current.
void fe_confirm(int action, int argument, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_app.confirm.question, sizeof g_app.confirm.question, format, args);
  va_end(args);
  g_app.confirm.action = action;
  g_app.confirm.argument = argument;
  g_app.screens.selected[FE_SCREEN_CONFIRM] = FE_ANSWER_NO;
  fe_screen_push(FE_SCREEN_CONFIRM);
}

// `then` is reset on every call, so a follow-up set for an earlier box never carries over to this
// one.
void fe_message_box(const char* title, const char* format, ...) {
  char text[FE_LOG_MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::snprintf(g_app.message.text, sizeof g_app.message.text, "%s", text);
  std::snprintf(g_app.message.title, sizeof g_app.message.title, "%s", title);
  g_app.message.then = FE_MESSAGE_THEN_NOTHING;
  fe_log("%s: %s", g_app.message.title, text);
  if (!g_app.menu_open)
    fe_menu_open(FE_SCREEN_MESSAGE);
  else
    fe_screen_push(FE_SCREEN_MESSAGE);
}
