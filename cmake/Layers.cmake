# Build-enforced layering: app -> game -> engine -> libraries.
#
# Every layer sees the headers of the layers below it and nothing else:
#  - Each layer gets its own include root, a folder in the build tree holding one link to the layer's
#    source folder, so `#include "engine/core/Log.h"` works from the engine and everything above it,
#    while an engine file that includes "game/..." or "app/..." does not compile.
#  - The engine links SDL, Bullet, GL, ImGui and stb PRIVATE: their include folders never reach the
#    layers above. Those headers also sit under /usr/include, reachable as <SDL2/SDL.h> or
#    <bullet/btBulletDynamicsCommon.h> without any flag; purrvale_forbid_library_headers() puts a
#    folder of same-named headers that stop the compile in front of /usr/include for the game's and the
#    program's targets.
# New subsystem folders need no change here: every layer globs its sources recursively.

# Gives `target` the include root of the source folder `layer` (engine, game, app, tests, tools).
function(purrvale_layer_root target layer scope)
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  if(NOT EXISTS ${root}/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${layer} ${root}/${layer} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# Folders of library headers under /usr/include that only the engine may include.
set(PURRVALE_ENGINE_ONLY_HEADERS SDL2 bullet epoxy GL GLES2 GLES3 EGL KHR imgui stb curl)

set(PURRVALE_FORBIDDEN_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/layers/forbidden)
set(stamp ${PURRVALE_FORBIDDEN_INCLUDE_ROOT}/.made)
if(NOT EXISTS ${stamp})
  foreach(system_root /usr/include /usr/include/${CMAKE_LIBRARY_ARCHITECTURE})
    foreach(folder ${PURRVALE_ENGINE_ONLY_HEADERS})
      if(NOT IS_DIRECTORY ${system_root}/${folder})
        continue()
      endif()
      file(GLOB_RECURSE headers RELATIVE ${system_root} ${system_root}/${folder}/*)
      foreach(header ${headers})
        file(WRITE ${PURRVALE_FORBIDDEN_INCLUDE_ROOT}/${header}
          "#error \"<${header}> is a library the engine wraps: game and program code use the engine's interface (put library code in engine/<subsystem>/)\"\n")
      endforeach()
    endforeach()
  endforeach()
  foreach(header httplib.h)
    file(WRITE ${PURRVALE_FORBIDDEN_INCLUDE_ROOT}/${header}
      "#error \"<${header}> is a library the engine wraps: game and program code use the engine's interface\"\n")
  endforeach()
  file(WRITE ${stamp} "")
endif()

# Makes every engine-only library header a compile error in `target`'s own sources.
function(purrvale_forbid_library_headers target)
  target_include_directories(${target} BEFORE PRIVATE ${PURRVALE_FORBIDDEN_INCLUDE_ROOT})
endfunction()

# Warnings of the project's own code; -Werror where PURRVALE_WERROR is on (the test script, CI). Every
# own target goes through here, so it also takes the precompiled headers.
function(purrvale_warnings target)
  purrvale_precompiled_headers(${target})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(PURRVALE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC 12 at -O2 and above reports std::string concatenation inside the standard library's own
      # code as overlapping or oversized copies (known false positives); they stay warnings.
      target_compile_options(${target} PRIVATE -Wno-error=restrict -Wno-error=stringop-overflow)
    endif()
  endif()
endfunction()

# Precompiled standard library, GLM and JSON forward declarations for `target` when PURRVALE_PCH is on
# (the release preset). It saves about 40 % of the compile time of a typical source, but a precompiled
# header differs per build folder, so the compiler cache no longer shares results between checkouts:
# the day-to-day presets leave it off.
function(purrvale_precompiled_headers target)
  if(PURRVALE_PCH)
    target_precompile_headers(${target} PRIVATE <algorithm> <functional> <map> <memory> <optional> <string>
      <string_view> <vector> <glm/glm.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json_fwd.hpp>)
  endif()
endfunction()
