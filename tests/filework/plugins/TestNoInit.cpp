// A library in the plug-ins folder that lacks the init function.
extern "C" int KXSomethingElse()
{
    return 1;
}
