# Libraries the program opens on first use (core/late_library.h) are not
# linked; their headers are used, and the name to load each one by comes from
# the library found here.

# Sets `out` to the SONAME of the shared library file `library` (the name the
# system loads it by), or to the file's own name when it has none.
function(lanqi_soname out library)
  get_filename_component(real "${library}" REALPATH)
  set(name "")
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${real}" OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME +([^ \r\n]+)")
      set(name "${CMAKE_MATCH_1}")
    endif()
  endif()
  if(NOT name)
    get_filename_component(name "${library}" NAME)
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

find_program(LANQI_DPKG_QUERY dpkg-query)

# Lets `target` use the late library behind the imported target `imported`:
# its include folders, and the definition `macro` holding its SONAME. The
# Debian package that holds the library is noted in the global property
# LANQI_LATE_PACKAGES, for the package's dependencies (no linker sees it).
# On Windows the library is linked as well, so that its DLLs (and theirs)
# are installed beside the programs.
function(lanqi_use_late_library target imported macro)
  get_target_property(location ${imported} IMPORTED_LOCATION)
  if(NOT location)
    get_target_property(config ${imported} IMPORTED_CONFIGURATIONS)
    if(config)
      list(GET config 0 config)
      get_target_property(location ${imported} IMPORTED_LOCATION_${config})
    endif()
  endif()
  if(NOT location)
    get_target_property(location ${imported} INTERFACE_LINK_LIBRARIES)
    list(FILTER location INCLUDE REGEX "\\.so")
    list(GET location 0 location)
  endif()
  if(NOT location)
    message(FATAL_ERROR "no library file found for ${imported}")
  endif()
  lanqi_soname(soname "${location}")
  message(STATUS "${imported} is opened on first use as ${soname}")
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${imported},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE ${macro}="${soname}")
  if(WIN32)
    target_link_libraries(${target} PRIVATE ${imported})
  endif()
  if(LANQI_DPKG_QUERY)
    get_filename_component(real "${location}" REALPATH)
    execute_process(COMMAND "${LANQI_DPKG_QUERY}" -S "${real}" OUTPUT_VARIABLE owner ERROR_QUIET)
    if(owner MATCHES "^([^:, ]+)")
      set(package ${CMAKE_MATCH_1})
      # At least the upstream version built against, as dpkg-shlibdeps
      # would put it.
      execute_process(COMMAND "${LANQI_DPKG_QUERY}" -W -f=\${Version} ${package} OUTPUT_VARIABLE version ERROR_QUIET)
      string(REGEX REPLACE "-[^-]*$" "" version "${version}")
      if(version)
        set(package "${package} (>= ${version})")
      endif()
      set_property(GLOBAL APPEND PROPERTY LANQI_LATE_PACKAGES "${package}")
    endif()
  endif()
endfunction()
