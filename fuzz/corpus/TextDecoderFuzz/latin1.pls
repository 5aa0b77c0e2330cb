File1=http://café.example/
“quoted”