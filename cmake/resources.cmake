# Makes the installer's resources from the scripts in resources/ and compiles them into one
# resource script: the skin pictures, the icon, and the embedded byte records (payload, batch
# template, icon, sound). The window template is compiled in as code (cmake/window_template.cmake).
set(RES_SRC ${CMAKE_SOURCE_DIR}/resources)
set(RES_OUT ${CMAKE_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${RES_OUT})

set(SKIN_PICTURES
  window_background
  caption_min_normal caption_min_hover caption_min_pressed
  caption_max_normal caption_max_hover caption_max_pressed
  caption_restore_normal caption_restore_hover caption_restore_pressed
  caption_close_normal caption_close_hover caption_close_pressed
  page
  button_install_normal button_install_hover button_install_pressed button_install_disabled
  button_exit_normal button_exit_hover button_exit_pressed button_exit_disabled
  button_close_normal button_close_hover button_close_pressed
  checkbox_off checkbox_off_hover checkbox_on checkbox_on_hover
  logo banner progress_track progress_fill
  edit_frame edit_frame_hover edit_frame_focus
  scroll_up scroll_down scroll_thumb scroll_track menu_tick)
set(skin_files "")
foreach(name ${SKIN_PICTURES})
  list(APPEND skin_files ${RES_OUT}/skin/${name}.png)
endforeach()
add_custom_command(OUTPUT ${skin_files}
  COMMAND ${TALLOWIN_PYTHON} ${RES_SRC}/skin/make_skin.py ${RES_OUT}/skin
  DEPENDS ${RES_SRC}/skin/make_skin.py
  COMMENT "Drawing the skin pictures")

add_custom_command(OUTPUT ${RES_OUT}/tallowin.ico
  COMMAND ${TALLOWIN_PYTHON} ${RES_SRC}/icon/make_icon.py ${RES_OUT}/tallowin.ico
  DEPENDS ${RES_SRC}/icon/make_icon.py
  COMMENT "Drawing the icon")

add_custom_command(OUTPUT ${RES_OUT}/closing.wav
  COMMAND ${TALLOWIN_PYTHON} ${RES_SRC}/sound/make_sound.py ${RES_OUT}/closing.wav
  DEPENDS ${RES_SRC}/sound/make_sound.py
  COMMENT "Making the closing sound")

add_custom_command(OUTPUT ${RES_OUT}/texts.checked
  COMMAND ${TALLOWIN_PYTHON} ${RES_SRC}/window/check_texts.py ${RES_SRC}/window
  COMMAND ${CMAKE_COMMAND} -E touch ${RES_OUT}/texts.checked
  DEPENDS ${RES_SRC}/window/check_texts.py ${RES_SRC}/window/signature.txt ${RES_SRC}/window/agreement.txt
          ${RES_SRC}/window/speed_template.txt
  COMMENT "Checking the window's texts")

# The sample payload: small stand-ins for the application's programs and files, unless a real
# payload is given.
if(TALLOWIN_PAYLOAD)
  set(PAYLOAD_ZIP ${TALLOWIN_PAYLOAD})
else()
  foreach(program tallowin uninstall plugin)
    add_executable(sample_${program} WIN32 ${RES_SRC}/payload/sample_app.c)
    target_compile_definitions(sample_${program} PRIVATE SAMPLE_ROLE_${program})
    target_link_options(sample_${program} PRIVATE -static)
    set_target_properties(sample_${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RES_OUT}/payload-programs)
  endforeach()
  set(PAYLOAD_ZIP ${RES_OUT}/payload.zip)
  add_custom_command(OUTPUT ${PAYLOAD_ZIP}
    COMMAND ${TALLOWIN_PYTHON} ${RES_SRC}/payload/make_payload.py ${PAYLOAD_ZIP}
            $<TARGET_FILE:sample_tallowin> $<TARGET_FILE:sample_uninstall> $<TARGET_FILE:sample_plugin>
            ${RES_SRC}/payload
    DEPENDS ${RES_SRC}/payload/make_payload.py sample_tallowin sample_uninstall sample_plugin
            ${RES_SRC}/payload/Help.txt ${RES_SRC}/payload/Instructions.txt ${RES_SRC}/payload/Propaganda.ini
            ${RES_SRC}/payload/Update.txt
    COMMENT "Packing the sample payload")
endif()

# Whatever payload the installer carries, sample or given, is extracted once at build time by the
# installer's own extractor (as a host program), so that a name it would refuse, a method it cannot
# read or a broken CRC stops the build rather than an installation.
add_custom_command(OUTPUT ${RES_OUT}/payload.checked
  COMMAND ${TALLOWIN_HOST_UNZIP} --check ${PAYLOAD_ZIP}
  COMMAND ${CMAKE_COMMAND} -E touch ${RES_OUT}/payload.checked
  DEPENDS ${PAYLOAD_ZIP} ${TALLOWIN_HOST_UNZIP} host_tools
  COMMENT "Checking the payload with the installer's extractor")

function(tallowin_record name input)
  set(extra ${ARGN})
  add_custom_command(OUTPUT ${RES_OUT}/${name}.rec
    COMMAND ${TALLOWIN_PYTHON} ${RES_SRC}/make_record.py ${extra} ${input} ${RES_OUT}/${name}.rec
    DEPENDS ${RES_SRC}/make_record.py ${input}
    COMMENT "Wrapping ${name} as an embedded record")
endfunction()
tallowin_record(PAYLOAD ${PAYLOAD_ZIP})
tallowin_record(BATCH ${RES_SRC}/window/speed_template.txt --gbk-from-utf8)
tallowin_record(ICON ${RES_OUT}/tallowin.ico)
tallowin_record(SOUND ${RES_OUT}/closing.wav)

# The resource script: every file as raw data under its own name, spelled as a resource
# identifier (upper case, the dot an underscore: "page.png" is PAGE_PNG).
set(rc "// Made by the build from cmake/resources.cmake.\n#include <windows.h>\n")
string(APPEND rc "1 24 \"${RES_SRC}/installer.manifest\"\n")
string(APPEND rc "APPICON ICON \"${RES_OUT}/tallowin.ico\"\n")
foreach(name ${SKIN_PICTURES})
  string(TOUPPER ${name} id)
  string(APPEND rc "${id}_PNG RCDATA \"${RES_OUT}/skin/${name}.png\"\n")
endforeach()
foreach(record PAYLOAD BATCH ICON SOUND)
  string(APPEND rc "${record}_REC RCDATA \"${RES_OUT}/${record}.rec\"\n")
endforeach()
string(APPEND rc "
VS_VERSION_INFO VERSIONINFO
FILEVERSION 4,0,5,5
PRODUCTVERSION 4,0,5,5
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"080404b0\"
    BEGIN
      VALUE \"CompanyName\", \"Corvane\"
      VALUE \"FileDescription\", \"Tallowin Setup\"
      VALUE \"FileVersion\", \"4.0.5.5\"
      VALUE \"ProductName\", \"Tallowin\"
      VALUE \"ProductVersion\", \"4.0.5.5\"
      VALUE \"OriginalFilename\", \"TallowinSetup.exe\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x804, 1200
  END
END
")
file(GENERATE OUTPUT ${RES_OUT}/installer.rc CONTENT "${rc}")
set(TALLOWIN_RC ${RES_OUT}/installer.rc)
set_source_files_properties(${TALLOWIN_RC} PROPERTIES OBJECT_DEPENDS
  "${skin_files};${RES_OUT}/tallowin.ico;${RES_OUT}/PAYLOAD.rec;${RES_OUT}/payload.checked;${RES_OUT}/BATCH.rec;${RES_OUT}/ICON.rec;${RES_OUT}/SOUND.rec;${RES_SRC}/installer.manifest;${RES_OUT}/texts.checked")
add_custom_target(tallowin_resources DEPENDS
  ${skin_files} ${RES_OUT}/tallowin.ico ${RES_OUT}/PAYLOAD.rec ${RES_OUT}/BATCH.rec ${RES_OUT}/ICON.rec
  ${RES_OUT}/SOUND.rec ${RES_OUT}/texts.checked ${RES_OUT}/payload.checked)
