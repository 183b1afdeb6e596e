// The game profile: an optional JSON file read by our own small reader (a subset of JSON whose
// messages carry a line number).
#pragma once

#include <cstddef>

struct fe_profile;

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
