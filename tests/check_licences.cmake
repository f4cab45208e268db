# Fails when the program carries a library or font whose licence its licence list leaves out,
# or when the shipped licences text leaves out an entry of that list. What the program carries
# is read from the program as built: the libraries it links (readelf's NEEDED entries, found
# where ldd finds them) and what those link in turn, libcurl (opened at run time by its soname)
# and the font files fontconfig gives for the families of the font table; each file is named by
# the Debian package that installed it (dpkg's file lists). A static archive the program takes
# in (ARCHIVES) is carried as its source package: the list names one of that source's packages
# (the library's, whose copyright file holds it; the -dev package that installs the archive
# may have none). Not followed: the C and C++
# runtime, and what lies beneath SDL2 and libcurl (the system's display, sound and network
# stacks), as the list's own header says.
# Usage: cmake -DPROGRAM=heartfill -DLIST=desktop.txt -DLICENCES=licences.txt -DFONTS=fonts.txt
#   -DREADELF=readelf -DLDD=ldd -DLDCONFIG=ldconfig -DFC_MATCH=fc-match -DCURL=libcurl.so.4
#   [-DARCHIVES=a.a,b.a -DDPKG_QUERY=dpkg-query] [-DDPKG_INFO=/var/lib/dpkg/info]
#   -P check_licences.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT DPKG_INFO)
  set(DPKG_INFO /var/lib/dpkg/info)
endif()
# The runtime of the compiler and the system: not the app's to list.
set(system_runtime libc6 libstdc++6 libgcc-s1)
# Libraries whose own dependencies are the desktop system's.
set(not_followed_pattern "^(libSDL2-2\\.0\\.so|libcurl)")

function(run out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${status})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The fields (separated by '|', blanks around them dropped) of every line of `file` that is
# neither blank nor a comment, as one list a line: `out` names the lines' lists.
function(table_rows out file)
  file(STRINGS "${file}" lines ENCODING UTF-8)
  set(rows "")
  set(n 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    string(REPLACE "|" ";" fields "${line}")
    set(stripped "")
    foreach(field IN LISTS fields)
      string(STRIP "${field}" field)
      list(APPEND stripped "${field}")
    endforeach()
    math(EXPR n "${n} + 1")
    set(${out}_${n} "${stripped}" PARENT_SCOPE)
    list(APPEND rows "${out}_${n}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# The packages of the list (its third fields).
table_rows(list_rows "${LIST}")
set(listed "")
foreach(row IN LISTS list_rows)
  list(GET ${row} 2 source)
  list(APPEND listed "${source}")
endforeach()

# The Debian package that installed `path` (through any symbolic links, with and without the
# /usr prefix that merged systems add), into `out`; empty when none did.
function(package_of out path)
  get_filename_component(real "${path}" REALPATH)
  string(REGEX REPLACE "^/usr/" "/" short "${real}")
  execute_process(COMMAND grep -l -x -F -e "${real}" -e "${short}" -e "/usr${short}"
                          ${dpkg_lists}
                  OUTPUT_VARIABLE found ERROR_QUIET)
  string(REGEX MATCH "[^/\n]+\\.list" first "${found}")
  string(REGEX REPLACE "(:[^.]*)?\\.list$" "" package "${first}")
  set(${out} "${package}" PARENT_SCOPE)
endfunction()
file(GLOB dpkg_lists "${DPKG_INFO}/*.list")
if(NOT dpkg_lists)
  message(FATAL_ERROR "no package lists in ${DPKG_INFO}: not a Debian system?")
endif()

# Where each library of the program's closure is, as the loader finds it; libcurl from the
# loader's cache, since the program opens it itself.
run(ldd_text ${LDD} ${PROGRAM})
string(REGEX MATCHALL "[^\t\n ]+ => /[^ \n]+" resolved "${ldd_text}")
run(cache_text ${LDCONFIG} -p)
string(REGEX MATCH "${CURL} \\([^)]*\\) => /[^\n]+" curl_line "${cache_text}")
if(NOT curl_line)
  message(FATAL_ERROR "the loader does not know ${CURL}, which the program opens")
endif()
string(REGEX REPLACE " \\([^)]*\\)" "" curl_line "${curl_line}")
list(APPEND resolved "${curl_line}")
foreach(pair IN LISTS resolved)
  string(REGEX REPLACE " => .*" "" soname "${pair}")
  string(REGEX REPLACE ".* => " "" path "${pair}")
  set(path_of_${soname} "${path}")
endforeach()

# Follow NEEDED from the program down.
set(queue "${PROGRAM}")
set(seen "")
set(carried "")  # "package (why)" pairs, as packages
while(queue)
  list(POP_FRONT queue file)
  run(dynamic ${READELF} -d "${file}")
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed "${dynamic}")
  foreach(entry IN LISTS needed)
    string(REGEX REPLACE ".*\\[([^]]+)\\].*" "\\1" soname "${entry}")
    if(soname IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${soname}")
    if(soname MATCHES "^ld-")
      continue()  # the dynamic loader, the C library's own
    endif()
    if(NOT DEFINED path_of_${soname})
      message(FATAL_ERROR "${file} needs ${soname}, which ldd does not place")
    endif()
    package_of(package "${path_of_${soname}}")
    if(package STREQUAL "")
      message(FATAL_ERROR "no Debian package installed ${path_of_${soname}} (${soname})")
    endif()
    if(package IN_LIST system_runtime OR package MATCHES "^lib(asan|ubsan)[0-9]+$")
      continue()  # the compiler's and the system's runtime (and a sanitizer build's)
    endif()
    list(APPEND carried "${package}")
    set(why_${package} "${soname}")
    if(NOT soname MATCHES "${not_followed_pattern}")
      list(APPEND queue "${path_of_${soname}}")
    endif()
  endforeach()
endwhile()
# Static archives: the list's package that shares the archive's source package.
set(listed_packages "")
foreach(entry IN LISTS listed)
  if(NOT entry MATCHES "/")
    list(APPEND listed_packages "${entry}")  # not a copyright file's path
  endif()
endforeach()
string(REPLACE "," ";" archives "${ARCHIVES}")
foreach(archive IN LISTS archives)
  get_filename_component(archive_name "${archive}" NAME)
  package_of(archive_package "${archive}")
  if(archive_package STREQUAL "")
    message(FATAL_ERROR "no Debian package installed ${archive}")
  endif()
  run(source ${DPKG_QUERY} -W -f "\${source:Package}" ${archive_package})
  # Packages of the list that are not installed are left out of the answer, not an error.
  execute_process(COMMAND ${DPKG_QUERY} -W -f "\${Package} \${source:Package}\n"
                          ${listed_packages}
                  OUTPUT_VARIABLE sources ERROR_QUIET)
  set(named "${archive_package}")
  foreach(package IN LISTS listed_packages)
    if(sources MATCHES "(^|\n)${package} ${source}(\n|$)")
      set(named "${package}")
    endif()
  endforeach()
  list(APPEND carried "${named}")
  set(why_${named} "${archive_name}, linked in from source package ${source}")
endforeach()
package_of(curl_package "${path_of_${CURL}}")
list(APPEND carried "${curl_package}")
set(why_${curl_package} "${CURL}, opened at run time")

# The fonts: the files fontconfig gives for each family and style of the table.
table_rows(font_rows "${FONTS}")
foreach(row IN LISTS font_rows)
  list(GET ${row} 1 family)
  list(GET ${row} 2 style)
  run(font_file ${FC_MATCH} -f "%{file}" "${family}:style=${style}")
  package_of(package "${font_file}")
  if(package STREQUAL "")
    message(FATAL_ERROR "no Debian package installed ${font_file} (${family} ${style})")
  endif()
  list(APPEND carried "${package}")
  set(why_${package} "the font ${family} ${style}, ${font_file}")
endforeach()
list(REMOVE_DUPLICATES carried)

set(missing "")
foreach(package IN LISTS carried)
  if(NOT package IN_LIST listed)
    list(APPEND missing "  ${package} (${why_${package}})")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n" lines)
  # The list's path on a line of its own: CMake wraps a message's plain lines, and a long path
  # would break "does not name:" in two wherever the checkout happens to lie.
  message(FATAL_ERROR "the program carries what its list does not name:\n${lines}\n  (the list: ${LIST})")
endif()

# The shipped text holds every entry of the list.
file(READ "${LICENCES}" text)
foreach(package IN LISTS listed)
  string(FIND "${text}" "Debian package ${package})" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${LICENCES} has no licence of ${package}")
  endif()
endforeach()
list(LENGTH carried n)
message(STATUS "${n} packages carried, every one in ${LIST} and in ${LICENCES}")
