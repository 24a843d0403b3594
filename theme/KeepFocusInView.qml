import QtQuick

// Scrolls `flickable` so that the item with the window's active focus, when it lies inside it,
// is in view with a small margin (its top first when it is taller than the view). Part of the
// view may be covered from above, e.g. by a title bar over the content: `coveredHeight` is that
// part now, `scrolledCoveredHeight` once the content has scrolled.
Item {
    id: root

    required property Flickable flickable
    property real coveredHeight: 0
    property real scrolledCoveredHeight: coveredHeight
    property real margin: 8

    function reveal(item: Item) {
        const content = flickable.contentItem;
        let inside = item;
        while (inside && inside !== content)
            inside = inside.parent;
        if (!item || !inside)
            return;

        const top = item.mapToItem(content, 0, 0).y - margin;
        const bottom = top + item.height + 2 * margin;
        const viewTop = flickable.contentY + coveredHeight;
        const viewBottom = flickable.contentY + flickable.height;
        let target = flickable.contentY;
        if (top < viewTop)
            target = top - scrolledCoveredHeight;
        else if (bottom > viewBottom)
            target = Math.min(bottom - flickable.height, top - scrolledCoveredHeight);
        const lowest = flickable.originY - flickable.topMargin;
        const highest = Math.max(lowest, flickable.originY + flickable.contentHeight
                                         + flickable.bottomMargin - flickable.height);
        flickable.contentY = Math.min(Math.max(target, lowest), highest);
    }

    Connections {
        target: root.Window.window

        function onActiveFocusItemChanged() {
            root.reveal(root.Window.activeFocusItem);
        }
    }
}
