// Keeps the tray library non-empty until its first source lands.
