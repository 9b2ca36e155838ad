.pragma library
// The window names its icons by the code points of its original icon font; this table draws each
// with the closest glyph of the embedded Material Icons font.

var material = {
    "\uE70F": "\uE3C9", // edit
    "\uE710": "\uE145", // add
    "\uE711": "\uE5CD", // close
    "\uE712": "\uE5D3", // more_horiz
    "\uE72A": "\uE5C8", // arrow_forward
    "\uE73E": "\uE5CA", // check
    "\uE74D": "\uE872", // delete
    "\uE765": "\uE312", // keyboard
    "\uE774": "\uE894", // language
    "\uE7BA": "\uE002", // warning
    "\uE838": "\uE2C8", // folder_open
    "\uE897": "\uE8FD", // help_outline
    "\uE8A5": "\uE873", // description
    "\uE8A7": "\uE89E", // open_in_new
    "\uE8AB": "\uE8D4", // swap_horiz
    "\uE8B7": "\uE2C7", // folder
    "\uE946": "\uE88F", // info_outline
    "\uEB51": "\uE87E", // favorite_border
    "\uEC61": "\uE86C"  // check_circle
}

function toMaterial(glyph) {
    var mapped = material[glyph]
    return mapped === undefined ? glyph : mapped
}
