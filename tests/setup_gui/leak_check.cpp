// The window system's helper libraries keep a few allocations until the process ends, in modules they have
// unloaded by then, so the leak checker can neither name nor suppress them. The setup program's own code is
// leak-checked by the suite without a display (tests/setup); here the check is off.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}
