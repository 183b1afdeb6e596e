// The game profile: an optional JSON file read by our own small reader (a subset of JSON whose
// messages carry a line number).
#pragma once

#include <cstddef>
#include <cstdint>

enum fe_feature : int {
  FE_FEATURE_SAVE_STATES,
  FE_FEATURE_REWIND,
  FE_FEATURE_NVRAM,
  FE_FEATURE_INPUT_MOVIES,
  FE_FEATURE_GADGETS,
  FE_FEATURE_INPUT_DISPLAY,
  FE_FEATURE_SCREENSHOTS,
  FE_FEATURE_WIDESCREEN,
  FE_FEATURE_COUNT,
};

struct fe_profile {
  std::int32_t ok;
  char path[512];
  char id[32];
  char title[96];
  char subtitle[128];
  char manufacturer[96];
  char year[16];
  char rom_hint[64];
  double aspect;               // width / height, 0 when not given
  std::int32_t rotation;       // -1 when not given
  std::int32_t players;        // 0 when not given
  std::int32_t integer_scale;  // -1 not given, 0 false, 1 true
  std::int32_t features[FE_FEATURE_COUNT];
  char error[256];
};

struct fe_json {
  const char* start;  // for line numbers
  const char* pos;
  const char* end;  // the text need not be NUL-terminated
  int error;
  const char* error_pos;
  char message[64];
};

using fe_json_key_handler = void (*)(fe_json* reader, const char* key, fe_profile* record);

int fe_profile_load(fe_profile* profile, const char* path);
int fe_profile_parse(fe_profile* profile, const char* text, std::size_t length);

void fe_json_object(fe_json* reader, fe_profile* record, fe_json_key_handler handler);
void fe_json_string(fe_json* reader, char* buffer, std::size_t size);
double fe_json_number(fe_json* reader);
int fe_json_bool(fe_json* reader);
bool fe_json_literal(fe_json* reader, const char* word);
void fe_json_skip_value(fe_json* reader, int depth);

void fe_profile_top_key(fe_json* reader, const char* key, fe_profile* record);
void fe_profile_display_key(fe_json* reader, const char* key, fe_profile* record);
void fe_profile_features_key(fe_json* reader, const char* key, fe_profile* record);

const char* fe_feature_name(int index);
