list(APPEND APP_SOURCES
    theme/color/cam16.cpp theme/color/cam16.h
    theme/color/color_utils.cpp theme/color/color_utils.h
    theme/color/contrast.cpp theme/color/contrast.h
    theme/color/dynamic_color.cpp theme/color/dynamic_color.h
    theme/color/dynamic_scheme.cpp theme/color/dynamic_scheme.h
    theme/color/hct.cpp theme/color/hct.h
    theme/color/hct_solver.cpp theme/color/hct_solver.h
    theme/color/material_dynamic_colors.cpp theme/color/material_dynamic_colors.h
    theme/color/tonal_palette.cpp theme/color/tonal_palette.h
    theme/color/viewing_conditions.cpp theme/color/viewing_conditions.h
    theme/active_theme.cpp theme/active_theme.h
    theme/icon_font.cpp theme/icon_font.h
    theme/app_theme.cpp theme/app_theme.h
    theme/color_scheme.cpp theme/color_scheme.h
    theme/keyboard_focus_keeper.cpp theme/keyboard_focus_keeper.h
    theme/material_palette.h
    theme/ripple.cpp theme/ripple.h
    theme/text_theme.cpp theme/text_theme.h
)
list(APPEND APP_QML_FILES
    theme/Announcement.qml
    theme/BaseButton.qml
    theme/ButtonContent.qml
    theme/Card.qml
    theme/CardButton.qml
    theme/CardBackground.qml
    theme/CardRipple.qml
    theme/ClickableCard.qml
    theme/Dropdown.qml
    theme/FieldFrame.qml
    theme/FilledButton.qml
    theme/FocusRing.qml
    theme/Icon.qml
    theme/IconButton.qml
    theme/KeepFocusInView.qml
    theme/KeyClick.qml
    theme/MultilineTextField.qml
    theme/OutlinedButton.qml
    theme/RadioOption.qml
    theme/SectionTitle.qml
    theme/SeekBar.qml
    theme/Slider.qml
    theme/SliderLook.qml
    theme/Snackbar.qml
    theme/Spinner.qml
    theme/StateLayer.qml
    theme/StyledText.qml
    theme/TextField.qml
    theme/TitleBar.qml
    theme/ToolTipBubble.qml
)
