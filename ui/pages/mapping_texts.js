.pragma library
// Texts the file-mapping rows share.

// A file's place as the hints show it: folder and name joined by "/", the name alone when the
// folder is empty.
function joinedPath(folder, name) {
    return folder === "" ? name : folder + "/" + name
}

function missingBadge(english) {
    return english ? "Missing" : "Fehlt"
}
