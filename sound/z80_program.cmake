# The translated sound program: the build runs z80_translator over the Z80 program member of the
# ROM set (${GORLUND_ROMSET_ARCHIVE}) and compiles the members it emits into gorlund_sound.
#
# The hints file of the set names its JP (HL) jump tables, its data and its deliberate misses:
# testrom/z80/hints.txt for the board test set, translated in strict mode (the build fails when
# the flow reaches an instruction the sound program never uses); tools/z80_translator/hints/
# gorlundz.txt for the user's set. GORLUND_Z80_HINTS names another file.
if(GORLUND_ROMSET)
  set(z80_default_hints ${CMAKE_SOURCE_DIR}/tools/z80_translator/hints/gorlundz.txt)
  set(z80_strict "")
else()
  set(z80_default_hints ${CMAKE_SOURCE_DIR}/testrom/z80/hints.txt)
  set(z80_strict --strict)
endif()
set(GORLUND_Z80_HINTS "" CACHE FILEPATH "Hints file for the Z80 translator (default: the ROM set's own)")
if(GORLUND_Z80_HINTS)
  get_filename_component(z80_hints "${GORLUND_Z80_HINTS}" ABSOLUTE)
else()
  set(z80_hints ${z80_default_hints})
endif()

set(z80_program_dir ${CMAKE_BINARY_DIR}/generated/sound)
set(z80_program_sources ${z80_program_dir}/z80_program_table.cpp)
math(EXPR last_chunk "${GORLUND_Z80_UNITS} - 1")
foreach(k RANGE ${last_chunk})
  list(APPEND z80_program_sources ${z80_program_dir}/z80_program_${k}.cpp)
endforeach()

add_custom_command(
  OUTPUT ${z80_program_sources}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${z80_program_dir}
  COMMAND z80_translator --zip ${GORLUND_ROMSET_ARCHIVE} --hints ${z80_hints}
          --out ${z80_program_dir} ${z80_strict}
  DEPENDS z80_translator gorlund_romset ${GORLUND_ROMSET_ARCHIVE} ${z80_hints}
  COMMENT "Translating the Z80 sound program of ${GORLUND_ROMSET_ARCHIVE}"
  VERBATIM)
target_sources(gorlund_sound PRIVATE ${z80_program_sources})
