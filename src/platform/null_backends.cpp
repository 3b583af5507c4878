// Placeholder translation unit; the Linux backends live beside it.
