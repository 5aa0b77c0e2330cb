[playlist]
numberofentries=2
file1=http://pls.example:8000/
title1=(#1 - 12/500) Jazz
length1=-1
File2=http://backup.example/
Title2=Backup
Length2=-1
NumberOfEntries=2
Version=2
