// The sdk library is made of its folders' object libraries.
