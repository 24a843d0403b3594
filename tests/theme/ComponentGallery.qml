// Every component of the library, for checking its look in both themes.
import QtQuick
import Orvalin

Column {
    property real darkness: 0
    Binding { target: Theme; property: "darkness"; value: darkness }
    spacing: 8

    TitleBar { objectName: "bar"; title: "Title"; showBack: true; IconButton { iconName: "settings_outlined" } }
    Card { objectName: "card"; width: 200; StyledText { text: "In a card" } }
    ClickableCard { objectName: "clickable"; width: 200; contentItem: StyledText { text: "Click" } }
    TextField { objectName: "field"; width: 300; label: "STT Server URL"; hint: "http://hint" }
    TextField { objectName: "other"; width: 300; label: "Other" }
    MultilineTextField { objectName: "multi"; width: 300; label: "Text"; lines: 3 }
    Dropdown { objectName: "dropdown"; width: 300; label: "Language"; model: ["English", "Spanish"] }
    FilledButton { objectName: "filled"; text: "Go"; iconName: "mic" }
    FilledButton { objectName: "busy"; text: "Generating…"; busy: true; enabled: false }
    OutlinedButton { objectName: "outlined"; text: "Upload"; iconName: "upload_file" }
    IconButton { objectName: "filledIcon"; iconName: "play_arrow"; filled: true }
    Slider { objectName: "slider"; width: 300; from: 0.5; to: 2.0; stepSize: 0.25; current: 1.0 }
    SeekBar { objectName: "seek"; width: 300; to: 100 }
    RadioOption { objectName: "radio"; text: "Dark"; checked: true }
    SectionTitle { objectName: "section"; title: "Appearance" }
    Spinner { running: true }
}
