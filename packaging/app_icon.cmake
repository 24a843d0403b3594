# The application icon: the drawn SVG, and PNG renderings of it in the sizes desktops look up,
# laid out as in an icon theme (hicolor/<size>x<size>/apps/<id>.png under ORVALIN_ICON_DIR).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(ORVALIN_ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/${ORVALIN_APP_ID}.svg)
set(ORVALIN_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(ORVALIN_ICON_DIR ${PROJECT_BINARY_DIR}/icons)

# Adds the rules that render every size, in the calling directory, and sets <out_var> to the
# rendered files; a target of that directory must use them for them to be built.
function(orvalin_render_icons out_var)
    set(rendered)
    foreach(size IN LISTS ORVALIN_ICON_SIZES)
        set(dir ${ORVALIN_ICON_DIR}/hicolor/${size}x${size}/apps)
        add_custom_command(OUTPUT ${dir}/${ORVALIN_APP_ID}.png
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND ${RSVG_CONVERT} --width=${size} --height=${size}
                    --output=${dir}/${ORVALIN_APP_ID}.png ${ORVALIN_ICON_SVG}
            DEPENDS ${ORVALIN_ICON_SVG}
            COMMENT "Rendering the ${size}x${size} application icon"
            VERBATIM)
        list(APPEND rendered ${dir}/${ORVALIN_APP_ID}.png)
    endforeach()
    set(${out_var} ${rendered} PARENT_SCOPE)
endfunction()
