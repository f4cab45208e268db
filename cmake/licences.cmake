# Makes the licences text the app ships: the notices and licences of every library and font a
# build carries, from the copyright files its list names (assets/licences/desktop.txt gives
# the list's form). A copyright file that is missing or empty stops the build: an app must not
# ship without a licence it owes.
# Usage: cmake -DLIST=list.txt -DOUT=licences.txt -DAPP_NAME=Name -DAPP_VERSION=1.0.0
#   [-DDOC_ROOT=/usr/share/doc] -P licences.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT DOC_ROOT)
  set(DOC_ROOT /usr/share/doc)
endif()
foreach(required LIST OUT APP_NAME APP_VERSION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "licences.cmake: -D${required}=... is missing")
  endif()
endforeach()
if(NOT EXISTS "${LIST}")
  message(FATAL_ERROR "licences.cmake: the licence list ${LIST} does not exist")
endif()
get_filename_component(list_dir "${LIST}" DIRECTORY)

set(rule "========================================================================")
file(STRINGS "${LIST}" lines ENCODING UTF-8)
set(index "")
set(bodies "")
set(count 0)
set(line_number 0)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REPLACE "|" ";" fields "${line}")
  list(LENGTH fields n)
  if(NOT n EQUAL 3)
    message(FATAL_ERROR "${LIST}:${line_number}: want 'name | what it is | package or file', "
                        "got '${line}'")
  endif()
  list(GET fields 0 name)
  list(GET fields 1 kind)
  list(GET fields 2 source)
  string(STRIP "${name}" name)
  string(STRIP "${kind}" kind)
  string(STRIP "${source}" source)
  if(source MATCHES "/")
    # A path: absolute, or relative to the list's folder.
    if(IS_ABSOLUTE "${source}")
      set(file "${source}")
    else()
      set(file "${list_dir}/${source}")
    endif()
    set(origin "")  # a build path means nothing to the reader
  else()
    set(file "${DOC_ROOT}/${source}/copyright")
    set(origin "Debian package ${source}")
  endif()
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${LIST}:${line_number}: the copyright file of ${name}, ${file}, "
                        "does not exist")
  endif()
  file(READ "${file}" text)
  string(STRIP "${text}" text)
  if(text STREQUAL "")
    message(FATAL_ERROR "${LIST}:${line_number}: the copyright file of ${name}, ${file}, is empty")
  endif()
  if(origin STREQUAL "")
    set(title "${name} (${kind})")
  else()
    set(title "${name} (${kind}; ${origin})")
  endif()
  string(APPEND index "  ${title}\n")
  string(APPEND bodies "\n${rule}\n${title}\n${rule}\n\n${text}\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${LIST} names no library or font")
endif()

file(WRITE "${OUT}.part"
  "Open-source licences of ${APP_NAME} ${APP_VERSION}\n\n"
  "${APP_NAME} is built with the following ${count} libraries and fonts. Their copyright "
  "notices and licences follow, each as its maker's package gives them.\n\n"
  "${index}${bodies}")
file(RENAME "${OUT}.part" "${OUT}")
