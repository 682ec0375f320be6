# Checks how the engine's folders include each other. Run by ctest (EngineIncludeLayers):
#   cmake -DSOURCE_DIR=<repository> [-DBULLET_RULE=enforce] -P tools/check_includes.cmake
#
# Rules, over every .h and .cpp file, reading its `#include "..."` and `#include <...>` lines:
#   1. engine/<a>/ may include engine/<b>/ only when <b> comes before <a> in ENGINE_ORDER below, so the
#      folders never include each other in a cycle. A folder missing from the order is an error: place it.
#   2. Nothing in engine/ includes kit/ or game/.
#   3. Bullet's headers are included only under engine/physics/detail/ (in engine/, kit/, game/ and app/).
#      Reported without failing unless BULLET_RULE is "enforce".
#
# The allowed order, lowest first: a folder may include any folder to its left.
#   math      vectors, quaternions, curves: nothing of ours below it
#   core      objects, components, scenes, time, log, layer table, type identity, slot pool
#   content   reflection, JSON templates, assets, scene files (registers itself with core)
#   platform  data folder, preferences, haptics (reads content)
#   mesh      meshes, primitives, the slicer
#   input     pointer and keys
#   physics   Bullet behind our own bodies and colliders
#   audio     clips and sources
#   render    window, GL device, renderers (may implement interfaces that physics declares)
#   tween     tweens and sequences
#   ui        canvas toolkit
#   anim      animator
#   services  advertising, remote configuration, analytics back ends
set(ENGINE_ORDER math core content platform mesh spline input physics audio render tween ui anim services)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "Pass -DSOURCE_DIR=<repository root>")
endif()
if(NOT BULLET_RULE)
  set(BULLET_RULE report)
endif()

set(errors "")
set(bulletFindings "")
set(edges "")  # "a>b" for every folder edge seen

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/*.cpp
  ${SOURCE_DIR}/kit/*.h ${SOURCE_DIR}/kit/*.cpp
  ${SOURCE_DIR}/game/*.h ${SOURCE_DIR}/game/*.cpp
  ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)

set(bulletPattern "^(bt[A-Za-z0-9_]*\\.h|Bullet[A-Za-z0-9_]*/.*|LinearMath/.*|bullet/.*)$")

foreach(rel IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/${rel} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(fromFolder "")
  if(rel MATCHES "^engine/([^/]+)/")
    set(fromFolder ${CMAKE_MATCH_1})
  endif()
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(target ${CMAKE_MATCH_1})

    if(target MATCHES "${bulletPattern}" AND NOT rel MATCHES "^engine/physics/detail/")
      string(APPEND bulletFindings "  ${rel}: ${target}\n")
    endif()
    if(NOT rel MATCHES "^engine/")
      continue()
    endif()
    if(target MATCHES "^(kit|game)/")
      string(APPEND errors "  ${rel}: includes ${target}; engine/ must not know kit/ or game/\n")
      continue()
    endif()
    if(NOT fromFolder OR NOT target MATCHES "^engine/([^/]+)/")
      continue()
    endif()
    set(toFolder ${CMAKE_MATCH_1})
    if(toFolder STREQUAL fromFolder)
      continue()
    endif()
    list(APPEND edges "${fromFolder}>${toFolder}")
    list(FIND ENGINE_ORDER ${fromFolder} fromRank)
    list(FIND ENGINE_ORDER ${toFolder} toRank)
    if(fromRank LESS 0 OR toRank LESS 0)
      string(APPEND errors "  ${rel}: includes ${target}; place engine/${fromFolder} and engine/${toFolder} "
        "in ENGINE_ORDER of tools/check_includes.cmake\n")
    elseif(toRank GREATER fromRank)
      string(APPEND errors "  ${rel}: includes ${target}; engine/${toFolder} comes after engine/${fromFolder}\n")
    endif()
  endforeach()
endforeach()

# Name any cycle outright: peel off folders that include nothing still left, and folders that nothing still
# left includes; what remains lies on a cycle (or between two).
list(REMOVE_DUPLICATES edges)
set(left "")
foreach(e IN LISTS edges)
  string(REPLACE ">" ";" pair ${e})
  list(APPEND left ${pair})
endforeach()
list(REMOVE_DUPLICATES left)
set(changed TRUE)
while(changed)
  set(changed FALSE)
  foreach(folder IN LISTS left)
    set(includesLeft FALSE)
    set(includedByLeft FALSE)
    foreach(e IN LISTS edges)
      string(REPLACE ">" ";" pair ${e})
      list(GET pair 0 from)
      list(GET pair 1 to)
      list(FIND left ${from} fromLeft)
      list(FIND left ${to} toLeft)
      if(from STREQUAL folder AND toLeft GREATER_EQUAL 0)
        set(includesLeft TRUE)
      endif()
      if(to STREQUAL folder AND fromLeft GREATER_EQUAL 0)
        set(includedByLeft TRUE)
      endif()
    endforeach()
    if(NOT includesLeft OR NOT includedByLeft)
      list(REMOVE_ITEM left ${folder})
      set(changed TRUE)
    endif()
  endforeach()
endwhile()
if(left)
  list(SORT left)
  string(REPLACE ";" ", " cycle "${left}")
  string(APPEND errors "  engine folders that include each other in a cycle: ${cycle}\n")
endif()

if(bulletFindings)
  if(BULLET_RULE STREQUAL "enforce")
    string(APPEND errors "  Bullet included outside engine/physics/detail/:\n${bulletFindings}")
  else()
    message(WARNING "Bullet included outside engine/physics/detail/ (reported only):\n${bulletFindings}")
  endif()
endif()

if(errors)
  message(FATAL_ERROR "Include rules broken:\n${errors}")
endif()
list(LENGTH sources count)
message(STATUS "Include rules hold over ${count} files")
